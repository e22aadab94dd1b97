#include "screens/GridColumnDelegates.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "app/DateTime.h"
#include "store/DataTable.h"

namespace {

// "\d+", where an empty text stands for no value.
class DigitsValidator : public QRegularExpressionValidator {
public:
    explicit DigitsValidator(QObject* parent)
        : QRegularExpressionValidator(QRegularExpression("\\d+"), parent) {}

    State validate(QString& input, int& pos) const override {
        if (input.isEmpty()) return Acceptable;
        return QRegularExpressionValidator::validate(input, pos);
    }
};

}  // namespace

void ChangedValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
    const QMetaProperty user = editor->metaObject()->userProperty();
    if (user.isValid() && user.read(editor).toString() == index.data(Qt::EditRole).toString())
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

QString DateOnlyDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    const QString text = value.toString();
    if (const auto date = ParseStorageText(text.toStdString()))
        return QString::fromStdString(FormatIsoDate(*date));
    return QStyledItemDelegate::displayText(value, locale);
}

QWidget* DigitsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setValidator(new DigitsValidator(line));
    return editor;
}

void DigitsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    ChangedValueDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

NameListDelegate::NameListDelegate(std::function<QStringList()> names, QObject* parent)
    : ChangedValueDelegate(parent), m_names(std::move(names)) {}

QWidget* NameListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    list->addItems(m_names());
    return list;
}

void NameListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* list = static_cast<QComboBox*>(editor);
    // A name that is no longer listed shows as no choice.
    list->setCurrentIndex(list->findText(index.data(Qt::EditRole).toString()));
}

void NameListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (static_cast<QComboBox*>(editor)->currentIndex() < 0) return;  // nothing picked
    ChangedValueDelegate::setModelData(editor, model, index);
}

QStringList SortedFieldTexts(const DataTable* table, const std::string& field) {
    QStringList texts;
    if (!table || !table->Active()) return texts;
    const int index = table->FieldIndex(field);
    if (index < 0) return texts;
    for (int row = 0; row < table->RecordCount(); ++row) {
        const QString text = QString::fromStdString(table->ValueAt(row, index).AsString());
        if (!text.isEmpty() && !texts.contains(text)) texts << text;
    }
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    return texts;
}
