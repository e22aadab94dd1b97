#include "platform/DocumentViewer.h"

namespace {

class NoViewer : public DocumentViewer {
public:
    bool ShowDocument(const std::string&) override { return false; }
};

NoViewer g_none;
DocumentViewer* g_viewer = nullptr;

}  // namespace

DocumentViewer& Viewer() { return g_viewer ? *g_viewer : g_none; }

DocumentViewer* SetDocumentViewer(DocumentViewer* viewer) {
    DocumentViewer* previous = g_viewer;
    g_viewer = viewer;
    return previous;
}
