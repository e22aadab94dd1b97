#include "platform/BusyCursor.h"

namespace {

class NoCursor : public BusyCursor {
public:
    void SetBusy() override {}
    void Restore() override {}
};

NoCursor g_none;
BusyCursor* g_cursor = nullptr;

}  // namespace

BusyCursor& AppBusyCursor() { return g_cursor ? *g_cursor : g_none; }

BusyCursor* SetBusyCursor(BusyCursor* cursor) {
    BusyCursor* previous = g_cursor;
    g_cursor = cursor;
    return previous;
}
