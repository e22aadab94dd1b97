#include "platform/BusyCursor.h"

#include "app/ServiceSlot.h"

namespace {

class NoCursor : public BusyCursor {
public:
    void SetBusy() override {}
    void Restore() override {}
};

ServiceSlot<BusyCursor, NoCursor> g_slot;

}  // namespace

BusyCursor& AppBusyCursor() { return g_slot.Get(); }

BusyCursor* SetBusyCursor(BusyCursor* cursor) { return g_slot.Install(cursor); }
