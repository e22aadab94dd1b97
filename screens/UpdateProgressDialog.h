#pragma once

#include <functional>

#include "update/SunshineUpdate.h"

class QWidget;

// Runs the update's request and the reading of its answer on a thread of its own while the
// window's thread keeps drawing. For the first moment only the busy cursor shows (a quick
// update flashes no dialog) and input is held back; then a modal progress dialog
// ("UpdateProgress") tells what is under way and how far it is, and its "取消" stops it.
class UpdateProgressDialog : public BackgroundWork {
public:
    explicit UpdateProgressDialog(QWidget* owner) : m_owner(owner) {}

    void Run(const std::function<void(TransferProgress&)>& step) override;

private:
    QWidget* m_owner;
};
