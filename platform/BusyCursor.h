#pragma once

// The application's mouse cursor while a long operation runs (the spreadsheet exports).
// The core only asks; the windows install the real cursor, tests a recording one.
class BusyCursor {
public:
    virtual ~BusyCursor() = default;
    // Shows the busy (hourglass) cursor over the whole application.
    virtual void SetBusy() = 0;
    // Gives back the cursor that was shown before SetBusy.
    virtual void Restore() = 0;
};

// The installed cursor. Without one, both calls do nothing.
BusyCursor& AppBusyCursor();
// Installs a cursor (not owned); nullptr restores the default. Returns the previous one.
BusyCursor* SetBusyCursor(BusyCursor* cursor);
