-- The tables of the delivered database, data/tmpData.db beside the executable.
-- Text keys are NOT NULL: SQLite would otherwise accept a NULL primary key that no UPDATE or
-- DELETE by key could ever find again.
-- Date-times are stored as ISO text: "yyyy-mm-dd" at midnight, else "yyyy-mm-dd hh:nn:ss",
-- so that `editdate BETWEEN 'yyyy-mm-dd' AND 'yyyy-mm-dd'` selects by date.
-- Booleans are 0/1 integers; currency is REAL.

-- Engineering projects.
CREATE TABLE projectsm (
    pGUID      TEXT NOT NULL PRIMARY KEY,
    prono      TEXT,
    protitle   TEXT,
    createdate TEXT,
    editdate   TEXT,
    vername    TEXT,
    state      INTEGER,
    startdate  TEXT,
    enddate    TEXT,
    address    TEXT,
    latitude   INTEGER,
    raindays   INTEGER,
    suntime    REAL,
    worktime   INTEGER,
    vdeep      INTEGER
);
-- The projects search selects by a range of editdate.
CREATE INDEX projectsm_editdate ON projectsm (editdate);

-- Equipment lines of a project.
CREATE TABLE projectsd (
    pGUID         TEXT NOT NULL PRIMARY KEY,
    proGUID       TEXT,
    equipmentno   TEXT,
    equipmentname TEXT,
    unit          TEXT,
    unitq         TEXT,
    unitw         TEXT,
    usehours      INTEGER
);
-- The lines of one project are loaded by proGUID.
CREATE INDEX projectsd_proGUID ON projectsd (proGUID);

-- Sunshine coefficients of the city tree; location_id shares the key space of locations.
CREATE TABLE suntime (
    city        TEXT,
    avgtime     TEXT,
    location_id INTEGER PRIMARY KEY,
    parent_id   INTEGER
);

-- The city tree with coordinates.
CREATE TABLE locations (
    location_id      INTEGER PRIMARY KEY,
    parent_id        INTEGER,
    location_name    TEXT,
    location_display INTEGER,
    left_id          INTEGER,
    right_id         INTEGER,
    longitude        TEXT,
    latitude         TEXT,
    yearbestangle    REAL
);

-- Monthly mean daily sunshine of a city on the horizontal, January to December, in
-- kWh/m2/day (equal to peak sun hours); location_id as in suntime and locations.
CREATE TABLE sunmonths (
    location_id INTEGER PRIMARY KEY,
    m01 REAL, m02 REAL, m03 REAL, m04 REAL, m05 REAL, m06 REAL,
    m07 REAL, m08 REAL, m09 REAL, m10 REAL, m11 REAL, m12 REAL
);

-- Measurement units; the database assigns pGUID when a row is inserted with a NULL key.
CREATE TABLE units (
    pGUID    INTEGER PRIMARY KEY,
    unitname TEXT
);

-- Name/value configuration ("sunratetime": the update mark of the sunshine coefficients).
CREATE TABLE sys_conf (
    theVar   TEXT UNIQUE,
    theValue TEXT
);

-- The equipment library (equipment_modules, equipment_batteries, equipment_controllers) is
-- made by the program itself (store/EquipmentTables.cpp), so that an older copy of the
-- database gains the same tables and rows at start.
