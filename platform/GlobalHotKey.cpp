#include "platform/GlobalHotKey.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QShortcut>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {

constexpr xcb_keysym_t kF2 = 0xFFBF;
constexpr xcb_keysym_t kNumLock = 0xFF7F;
constexpr xcb_keysym_t kScrollLock = 0xFF14;

xcb_connection_t* X11Connection() {
    // The offscreen platform answers a native interface without a connection: ask xcb only.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

template <class T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The modifier masks the server has given the keys with these symbols (NumLock is usually Mod2).
unsigned MaskOfKeysyms(xcb_connection_t* connection, xcb_key_symbols_t* symbols,
                       std::initializer_list<xcb_keysym_t> keysyms) {
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr),
        &std::free);
    if (!mapping) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    unsigned mask = 0;
    for (xcb_keysym_t keysym : keysyms) {
        XcbReply<xcb_keycode_t> wanted(xcb_key_symbols_get_keycode(symbols, keysym), &std::free);
        if (!wanted) continue;
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                for (const xcb_keycode_t* w = wanted.get(); *w; ++w)
                    if (codes[modifier * perModifier + i] == *w) mask |= 1u << modifier;
    }
    return mask;
}

}  // namespace

GlobalHotKey::GlobalHotKey(QWidget* owner) : QObject(owner) {
    if (GrabOnX11()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        return;
    }
    // On the owner's top-level window, which stays visible while a child window is minimised.
    m_fallback = new QShortcut(QKeySequence(Qt::Key_F2), owner->window());
    m_fallback->setContext(Qt::ApplicationShortcut);
    connect(m_fallback, &QShortcut::activated, this, &GlobalHotKey::activated);
}

GlobalHotKey::~GlobalHotKey() {
    delete m_fallback.data();
    if (m_grabbed) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        UngrabOnX11();
    }
}

bool GlobalHotKey::GrabOnX11() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return false;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols) return false;
    XcbReply<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols, kF2), &std::free);
    m_lockMasks = XCB_MOD_MASK_LOCK | MaskOfKeysyms(connection, symbols, {kNumLock, kScrollLock});
    xcb_key_symbols_free(symbols);
    if (!keycodes || !keycodes.get()[0]) return false;
    m_keycode = keycodes.get()[0];

    // Grabs match the modifier state exactly: one grab for every combination of lock keys.
    const xcb_window_t root = RootWindow(connection);
    for (unsigned modifiers = 0; modifiers <= m_lockMasks; ++modifiers) {
        if ((modifiers & ~m_lockMasks) != 0) continue;
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            connection, 1, root, static_cast<uint16_t>(modifiers),
            static_cast<xcb_keycode_t>(m_keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);  // BadAccess: another client holds F2; work without the grab
            m_grabbed = true;  // so that the grabs made so far are released
            UngrabOnX11();
            m_grabbed = false;
            return false;
        }
        m_grabbedModifiers.push_back(modifiers);
    }
    m_grabbed = true;
    return true;
}

void GlobalHotKey::UngrabOnX11() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const xcb_window_t root = RootWindow(connection);
    for (unsigned modifiers : m_grabbedModifiers)
        xcb_ungrab_key(connection, static_cast<xcb_keycode_t>(m_keycode), root,
                       static_cast<uint16_t>(modifiers));
    m_grabbedModifiers.clear();
    xcb_flush(connection);
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (press->detail != m_keycode || (press->state & ~m_lockMasks & 0xff) != 0) return false;
    emit activated();
    return true;
}
