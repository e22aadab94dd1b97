#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCloseEvent;
class QMdiArea;
class QVBoxLayout;

// Where a window of the program lives.
enum class FormKind {
    Separate,  // a window of its own, owned by its owner window
    Child,     // a child window inside the owner's multiple-document area
};

// The root of the program's windows: the design client area, the creation step, the close
// query, and the frame that carries position and size. Windows are made with CreateForm, which
// builds the controls (constructor), makes a child window visible inside the owner's
// multiple-document area at its default place, and then runs the creation step.
class FormBase : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 688;
    static constexpr int kDesignHeight = 453;

    FormBase(QWidget* owner, FormKind kind);

    FormKind Kind() const { return m_kind; }

    // The creation step, run once the window and its controls exist.
    virtual void FormCreate() {}
    // Whether the window may close now; screens with unsaved data ask the user here.
    virtual bool FormCloseQuery() { return true; }
    // The close query, with a failure shown and counted as a refusal.
    bool MayClose();

    // The window that carries position and size: the sub-window hosting a child window inside
    // the multiple-document area, else the form itself.
    QWidget* Frame();
    QMdiSubWindow* SubWindow() const { return m_subWindow; }
    // Asks the window to close, as its close button does.
    bool Close();

    // The client area (the form without the frame), resizing the frame around it.
    void SetClientSize(int width, int height);
    QSize sizeHint() const override { return m_clientSize; }

    // Shows a separate window modally and returns once it is closed (or destroyed).
    void ShowModal();

    // Puts a child window into the owner's multiple-document area and shows it there; called by
    // CreateForm. A separate window, or one without such an owner, stays as it is.
    void Realize();

signals:
    void FormClosed();

protected:
    // What closing does once the close query agreed. The default: the window just closes.
    virtual void FormClose(QCloseEvent* event);
    void closeEvent(QCloseEvent* event) final;

    // The creation rule of the families: the frame grows by 100 x 150 and is placed from the
    // primary display's size.
    void PlaceByFamilyRule();
    // Only the placement of the rule, without enlargement.
    void PlaceCentredOnScreen();
    // Centres the frame over the owner window (child windows: over the owner's area).
    void CentreOnOwner();
    // Moves the frame by an offset within its parent.
    void MoveFrameBy(int dx, int dy);
    // A child window larger than its area, or placed partly above or left of it, is made to fit
    // and moved in, so that its title bar can always be reached.
    void KeepWithinOwnerArea();

    // Top to bottom: the standard tool bar, then the content. Controls placed by position are
    // children of the form outside this layout.
    QVBoxLayout* RootLayout() const { return m_layout; }
    // Puts the content below the tool bar in place of the empty stretch, filling the rest.
    void SetContent(QWidget* content);

private:
    QMdiArea* OwnerArea() const;

    FormKind m_kind;
    QPointer<QWidget> m_owner;
    QPointer<QMdiSubWindow> m_subWindow;
    QSize m_clientSize{kDesignWidth, kDesignHeight};
    QVBoxLayout* m_layout;
};

// Makes a window of class T owned by owner: its controls, then (child windows) its place in the
// owner's multiple-document area, then its creation step. A failing creation step removes the
// half-made window and passes the error on.
template <class T>
T* CreateForm(QWidget* owner) {
    std::unique_ptr<T> form(new T(owner));
    form->Realize();
    T* made = form.release();
    try {
        made->FormCreate();
    } catch (...) {
        delete made->Frame();
        throw;
    }
    return made;
}
