#pragma once

#include <utility>

// One installable implementation of an interface, with a built-in fallback used while none is
// installed: the seam through which the program reaches the user and the desktop, and through
// which tests put in their scripted or recording stand-ins.
template <class Interface, class Fallback>
class ServiceSlot {
public:
    Interface& Get() { return m_installed ? *m_installed : m_fallback; }
    // Installs a service (not owned); nullptr restores the fallback. Answers the previous one.
    Interface* Install(Interface* service) { return std::exchange(m_installed, service); }

private:
    Fallback m_fallback;
    Interface* m_installed = nullptr;
};
