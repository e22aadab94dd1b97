#include "shell/ErrorMessage.h"

#include "app/MessageBox.h"

void ShowErrorMessage(const std::string& text) {
    Messages().Show({"提示", text, MsgButtons::Ok, MsgIcon::Critical, 1});
}

std::string CurrentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "未知错误";
    }
}
