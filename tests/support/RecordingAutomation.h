#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Automation.h"
#include "platform/BusyCursor.h"

// Stands in for the spreadsheet program while installed: every automation object it creates
// records each member access as a line of text, answers a new object for every property read,
// and can be told to fail at a member. It is also the busy cursor, so one log shows the order
// of both:
//   create Excel.Application          cursor busy
//   set Visible true                  get Workbooks
//   call Open("/x.xltx", <omitted>, true, <omitted> x10, 0)
//   get WorkSheets(1)                 call Activate()
//   get Cells(4, 2)                   set Value "0.091"
//   release Cells(4, 2)               cursor restore
// An object's release is logged with the access that made it ("release WorkSheets(1)").
class RecordingAutomation : public BusyCursor {
public:
    RecordingAutomation();
    ~RecordingAutomation() override;
    RecordingAutomation(const RecordingAutomation&) = delete;
    RecordingAutomation& operator=(const RecordingAutomation&) = delete;

    // The first access of member (or the creation of a program identifier) is logged and
    // then fails with an AppError carrying text.
    void FailAt(const std::string& member, const std::string& text);
    // Lets a test put its own lines into the log (e.g. when a cell text is produced).
    void Note(const std::string& line);

    const std::vector<std::string>& Log() const;

    void SetBusy() override;
    void Restore() override;

    struct State;

private:
    std::shared_ptr<State> m_state;
    AutomationFactory m_previousFactory;
    BusyCursor* m_previousCursor;
};
