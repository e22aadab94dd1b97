#include "platform/SpreadsheetAutomation.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "app/AppError.h"
#include "app/MessageBox.h"
#include "app/TextConversion.h"
#include "platform/DocumentViewer.h"
#include "platform/OoxmlWorkbook.h"
#include "platform/UserDocuments.h"
#include "platform/ZipPackage.h"

namespace {

// Member names are matched without regard to case, as automation does.
bool Is(const std::string& member, std::string_view name) {
    return member.size() == name.size() &&
           std::equal(member.begin(), member.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

AppError UnknownName(const std::string& member) { return AppError("未知名称：" + member); }

void CheckCount(const std::string& member, const std::vector<AutoValue>& args, std::size_t least,
                std::size_t most) {
    if (args.size() < least || args.size() > most) throw AppError("参数数目无效：" + member);
}

std::int32_t IntegerArgument(const std::string& member, const AutoValue& value) {
    if (value.kind == AutoValue::Kind::Omitted) throw AppError("参数不可选：" + member);
    if (value.kind != AutoValue::Kind::Integer) throw AppError("类型不匹配：" + member);
    return value.integer;
}

struct OpenedWorkbook {
    std::unique_ptr<OoxmlWorkbook> book;
    std::string savedPath;

    void Save() const { ReplaceFileAtomically(savedPath, book->Package()); }
};

// What the application object and every object taken from it share. It lives until the last
// of them is released; then the user gets to see the workbooks.
class SpreadsheetSession {
public:
    ~SpreadsheetSession();
    SpreadsheetSession() = default;
    SpreadsheetSession(const SpreadsheetSession&) = delete;
    SpreadsheetSession& operator=(const SpreadsheetSession&) = delete;

    void Open(const std::string& templatePath);
    OpenedWorkbook& Active();

    bool visible = false;

private:
    std::vector<std::unique_ptr<OpenedWorkbook>> m_workbooks;
    OpenedWorkbook* m_active = nullptr;
};

SpreadsheetSession::~SpreadsheetSession() {
    if (!visible) return;
    for (const auto& workbook : m_workbooks) {
        try {
            if (!Viewer().ShowDocument(workbook->savedPath)) {
                MessageRequest request;
                request.caption = "提示";
                request.text = "无法自动打开工作簿，它已保存为：\n" + workbook->savedPath;
                request.icon = MsgIcon::Information;
                Messages().Show(request);
            }
        } catch (...) {
            // Releasing an object never fails; the workbook is saved in any case.
        }
    }
}

void SpreadsheetSession::Open(const std::string& templatePath) {
    auto workbook = std::make_unique<OpenedWorkbook>();
    workbook->book = std::make_unique<OoxmlWorkbook>(templatePath);
    workbook->book->MakeWorkbook();
    workbook->book->RecalculateOnOpen();
    const std::string bytes = workbook->book->Package();

    std::string stem = std::filesystem::path(templatePath).stem().string();
    if (stem.empty()) stem = "工作簿";
    workbook->savedPath = CreateFreshFile(UserDocumentsFolder(), stem, ".xlsx", std::time(nullptr));
    try {
        ReplaceFileAtomically(workbook->savedPath, bytes);
    } catch (...) {
        ::unlink(workbook->savedPath.c_str());
        throw;
    }
    m_active = workbook.get();
    m_workbooks.push_back(std::move(workbook));
}

OpenedWorkbook& SpreadsheetSession::Active() {
    if (!m_active) throw AppError("没有打开的工作簿。");
    return *m_active;
}

class SpreadsheetCell : public AutomationObject {
public:
    SpreadsheetCell(std::shared_ptr<SpreadsheetSession> session, OpenedWorkbook& workbook,
                    int sheet, std::int32_t row, std::int32_t column)
        : m_session(std::move(session)),
          m_workbook(workbook),
          m_sheet(sheet),
          m_row(row),
          m_column(column) {}

    AutoValue Get(const std::string& member, const std::vector<AutoValue>&) override {
        throw UnknownName(member);
    }

    void Set(const std::string& member, const AutoValue& value) override {
        if (!Is(member, "Value")) throw UnknownName(member);
        CellEntry entry;
        switch (value.kind) {
            case AutoValue::Kind::Empty:
                break;
            case AutoValue::Kind::String:
                entry = CellEntry::Typed(value.text, UserDecimalSeparator());
                break;
            case AutoValue::Kind::Integer:
                entry = CellEntry::Number(value.integer);
                break;
            case AutoValue::Kind::Boolean:
                entry = CellEntry::Boolean(value.boolean);
                break;
            default:
                throw AppError("类型不匹配：" + member);
        }
        m_workbook.book->SetCell(m_sheet, m_row, m_column, entry);
        m_workbook.Save();
    }

    AutoValue Call(const std::string& member, const std::vector<AutoValue>&) override {
        throw UnknownName(member);
    }

private:
    std::shared_ptr<SpreadsheetSession> m_session;
    OpenedWorkbook& m_workbook;
    int m_sheet;
    std::int32_t m_row;
    std::int32_t m_column;
};

class SpreadsheetWorksheet : public AutomationObject {
public:
    SpreadsheetWorksheet(std::shared_ptr<SpreadsheetSession> session, OpenedWorkbook& workbook,
                         int sheet)
        : m_session(std::move(session)), m_workbook(workbook), m_sheet(sheet) {}

    AutoValue Get(const std::string& member, const std::vector<AutoValue>& args) override {
        if (Is(member, "Name")) {
            CheckCount(member, args, 0, 0);
            return m_workbook.book->WorksheetName(m_sheet);
        }
        if (!Is(member, "Cells")) throw UnknownName(member);
        CheckCount(member, args, 2, 2);
        const std::int32_t row = IntegerArgument(member, args[0]);
        const std::int32_t column = IntegerArgument(member, args[1]);
        if (row < 1 || row > 1048576 || column < 1 || column > 16384) {
            throw AppError("应用程序定义或对象定义的错误。Cells(" + std::to_string(row) + ", " +
                           std::to_string(column) + ")");
        }
        return std::shared_ptr<AutomationObject>(
            std::make_shared<SpreadsheetCell>(m_session, m_workbook, m_sheet, row, column));
    }

    void Set(const std::string& member, const AutoValue&) override { throw UnknownName(member); }

    AutoValue Call(const std::string& member, const std::vector<AutoValue>& args) override {
        if (!Is(member, "Activate")) throw UnknownName(member);
        CheckCount(member, args, 0, 0);
        m_workbook.book->ActivateWorksheet(m_sheet);
        m_workbook.Save();
        return {};
    }

private:
    std::shared_ptr<SpreadsheetSession> m_session;
    OpenedWorkbook& m_workbook;
    int m_sheet;
};

class SpreadsheetWorkbooks : public AutomationObject {
public:
    explicit SpreadsheetWorkbooks(std::shared_ptr<SpreadsheetSession> session)
        : m_session(std::move(session)) {}

    AutoValue Get(const std::string& member, const std::vector<AutoValue>&) override {
        throw UnknownName(member);
    }

    void Set(const std::string& member, const AutoValue&) override { throw UnknownName(member); }

    // Open(Filename, UpdateLinks, ReadOnly, Format, Password, WriteResPassword,
    // IgnoreReadOnlyRecommended, Origin, Delimiter, Editable, Notify, Converter, AddToMru,
    // Local, CorruptLoad): only Filename is required. The template is never written, so the
    // read-only and link options change nothing here.
    AutoValue Call(const std::string& member, const std::vector<AutoValue>& args) override {
        if (!Is(member, "Open")) throw UnknownName(member);
        CheckCount(member, args, 1, 15);
        if (args[0].kind == AutoValue::Kind::Omitted) throw AppError("参数不可选：" + member);
        if (args[0].kind != AutoValue::Kind::String) throw AppError("类型不匹配：" + member);
        m_session->Open(args[0].text);
        return {};
    }

private:
    std::shared_ptr<SpreadsheetSession> m_session;
};

class SpreadsheetApplication : public AutomationObject {
public:
    SpreadsheetApplication() : m_session(std::make_shared<SpreadsheetSession>()) {}

    AutoValue Get(const std::string& member, const std::vector<AutoValue>& args) override {
        if (Is(member, "Visible")) {
            CheckCount(member, args, 0, 0);
            return m_session->visible;
        }
        if (Is(member, "Workbooks")) {
            CheckCount(member, args, 0, 0);
            return std::shared_ptr<AutomationObject>(
                std::make_shared<SpreadsheetWorkbooks>(m_session));
        }
        if (Is(member, "WorkSheets")) {
            CheckCount(member, args, 1, 1);
            OpenedWorkbook& workbook = m_session->Active();
            return std::shared_ptr<AutomationObject>(std::make_shared<SpreadsheetWorksheet>(
                m_session, workbook, SheetIndex(workbook, member, args[0])));
        }
        throw UnknownName(member);
    }

    void Set(const std::string& member, const AutoValue& value) override {
        if (!Is(member, "Visible")) throw UnknownName(member);
        if (value.kind == AutoValue::Kind::Boolean) {
            m_session->visible = value.boolean;
        } else if (value.kind == AutoValue::Kind::Integer) {
            m_session->visible = value.integer != 0;
        } else {
            throw AppError("类型不匹配：" + member);
        }
    }

    AutoValue Call(const std::string& member, const std::vector<AutoValue>&) override {
        throw UnknownName(member);
    }

private:
    // A worksheet by its number (from 1) or its name.
    static int SheetIndex(const OpenedWorkbook& workbook, const std::string& member,
                          const AutoValue& index) {
        const OoxmlWorkbook& book = *workbook.book;
        if (index.kind == AutoValue::Kind::Integer) {
            if (index.integer >= 1 && index.integer <= book.WorksheetCount()) {
                return index.integer - 1;
            }
        } else if (index.kind == AutoValue::Kind::String) {
            for (int i = 0; i < book.WorksheetCount(); ++i) {
                if (Is(book.WorksheetName(i), index.text)) return i;
            }
        } else {
            throw AppError("类型不匹配：" + member);
        }
        throw AppError("下标越界：" + member);
    }

    std::shared_ptr<SpreadsheetSession> m_session;
};

}  // namespace

std::shared_ptr<AutomationObject> CreateSpreadsheetApplication() {
    return std::make_shared<SpreadsheetApplication>();
}
