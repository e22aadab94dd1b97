#include "shell/UFrmStartSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/UDMMain.h"

namespace {

constexpr int kTextWidth = 273;
constexpr int kListWidth = 105;
constexpr int kLabelWidth = 84;

QLineEdit* NewText(const char* name, bool readOnly = false, const QString& text = {},
                   bool password = false) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    edit->setFixedWidth(kTextWidth);
    if (password) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QComboBox* NewList(const char* name, const QStringList& items, const QString& shown) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentText(shown);
    list->setFixedWidth(kListWidth);
    return list;
}

QGroupBox* NewGroup(QWidget* parent, const QString& caption,
                    const std::vector<std::pair<QString, QWidget*>>& rows) {
    auto* group = new QGroupBox(caption, parent);
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (const auto& [caption, field] : rows) {
        // One label width for every group, so that all fields line up.
        auto* label = new QLabel(caption);
        label->setFixedWidth(kLabelWidth);
        form->addRow(label, field);
    }
    return group;
}

}  // namespace

TFrmStartSet::TFrmStartSet(QWidget* owner) : TFrmNoCloseBase(owner) {
    setObjectName("FrmStartSet");
    setWindowTitle("System Control");
    barMain->hide();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);

    auto* strip = new QWidget;
    strip->setFixedHeight(42);
    auto* stripRow = new QHBoxLayout(strip);
    btStart = new QPushButton("启  动");
    btStart->setObjectName("btStart");
    btSaveProfile = new QPushButton("保存设置");
    btSaveProfile->setObjectName("btSaveProfile");
    btSaveProfile->hide();
    stripRow->addWidget(btStart);
    stripRow->addWidget(btSaveProfile);
    stripRow->addStretch(1);
    column->addWidget(strip);

    cbLocalDBType = NewList("cbLocalDBType", {"ACCESS", "MYSQL", "SQLite"}, "SQLite");
    editLocalPath = NewText("editLocalPath");
    btOpen = new QPushButton("打开");
    btOpen->setObjectName("btOpen");
    btOpen->hide();
    auto* pathRow = new QWidget;
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    pathLayout->addWidget(editLocalPath);
    pathLayout->addWidget(btOpen);
    editLocalUserID = NewText("editLocalUserID");
    editLocalPassword = NewText("editLocalPassword", false, {}, true);
    column->addWidget(NewGroup(content, "本地数据库参数",
                               {{"数据库类型:", cbLocalDBType},
                                {"路径:", pathRow},
                                {"用户:", editLocalUserID},
                                {"口令:", editLocalPassword}}));

    editSAPHost = NewText("editSAPHost", true);
    editSAPClient = NewText("editSAPClient", true, "800");
    editSAPUserID = NewText("editSAPUserID");
    editSAPPassword = NewText("editSAPPassword", false, {}, true);
    editSAPLang = NewText("editSAPLang", true, "zh");
    column->addWidget(NewGroup(content, "SAP系统参数",
                               {{"服务器:", editSAPHost},
                                {"客户端:", editSAPClient},
                                {"用户:", editSAPUserID},
                                {"口令:", editSAPPassword},
                                {"语言:", editSAPLang}}));

    cbremoteDBType = NewList("cbremoteDBType", {"SQLSERVER", "MYSQL"}, "SQLSERVER");
    editRemoteHost = NewText("editRemoteHost", true);
    editRemoteDB = NewText("editRemoteDB");
    editRemoteUserID = NewText("editRemoteUserID");
    editRemotePassword = NewText("editRemotePassword", false, {}, true);
    column->addWidget(NewGroup(content, "服务器参数",
                               {{"数据库类型:", cbremoteDBType},
                                {"服务器:", editRemoteHost},
                                {"数据库:", editRemoteDB},
                                {"用户:", editRemoteUserID},
                                {"口令:", editRemotePassword}}));

    editClientID = NewText("editClientID");
    editClientID->setMaxLength(10);
    cblogshow = new QCheckBox("日志显示");
    cblogshow->setObjectName("cblogshow");
    cblogshow->setChecked(true);
    cblogfile = new QCheckBox("日志记入文件");
    cblogfile->setObjectName("cblogfile");
    cblogfile->setChecked(true);
    auto* other = NewGroup(content, "其他配置", {{"客户端标识:", editClientID}});
    auto* otherForm = static_cast<QFormLayout*>(other->layout());
    otherForm->addRow(cblogshow);
    otherForm->addRow(cblogfile);
    // The switches take their own width, not the row's: a click beside the text misses them.
    cblogshow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cblogfile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(other);
    column->addStretch(1);
    SetContent(content);

    connect(btOpen, &QPushButton::clicked, this, &TFrmStartSet::btOpenClick);
    connect(cblogshow, &QCheckBox::clicked, this, &TFrmStartSet::cblogshowClick);
    connect(cblogfile, &QCheckBox::clicked, this, &TFrmStartSet::cblogfileClick);
}

void TFrmStartSet::FormCreate() {
    Frame()->resize(694, 540);
    PlaceByFamilyRule();
    MoveFrameBy(-20, 0);
}

void TFrmStartSet::btOpenClick() {
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), QString(), "Access File (*.mdb)");
    if (file.isEmpty()) return;
    editLocalPath->setText(QDir::toNativeSeparators(file));
    update();
}

void TFrmStartSet::cblogshowClick() {
    if (DMMain) DMMain->IsLogShow = cblogshow->isChecked();
}

void TFrmStartSet::cblogfileClick() {
    if (DMMain) DMMain->IsLogFile = cblogfile->isChecked();
}
