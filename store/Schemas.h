#pragma once

#include <vector>

#include "store/FieldValue.h"

class Schema;

// The statements of the program, stored exactly as they are run.

// tmpSchema of the main module: "userversion", "sys_conf" and the command "setupdatetime".
void AddMainSchema(Schema& schema);
// "units"
void AddUnitSchema(Schema& schema);
// "suntime" and "locations"
void AddSuntimeSchema(Schema& schema);
// "projectsm" and "projectsd"
void AddProjectsSchema(Schema& schema);

// The in-memory field lists that differ from their schema datasets.
std::vector<FieldDef> UnitTableFields();            // pGUID not required in memory
std::vector<FieldDef> ProjectsMasterTableFields();  // protitle and editdate required in memory
