#include "platform/DocumentViewer.h"

#include "app/ServiceSlot.h"

namespace {

class NoViewer : public DocumentViewer {
public:
    bool ShowDocument(const std::string&) override { return false; }
};

ServiceSlot<DocumentViewer, NoViewer> g_slot;

}  // namespace

DocumentViewer& Viewer() { return g_slot.Get(); }

DocumentViewer* SetDocumentViewer(DocumentViewer* viewer) { return g_slot.Install(viewer); }
