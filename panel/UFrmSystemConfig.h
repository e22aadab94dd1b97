#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "shell/UFrmDocBase.h"
#include "sizing/SizingCalculation.h"
#include "sizing/SystemConfiguration.h"

struct ChosenEquipment;
class QComboBox;
class QLabel;
class QTableWidget;
class TFrmControlPanel;

// The system configuration ("系统配置"): from the quick panel's last results (whatever method
// produced them, project sizing included) and a module, a battery unit and a controller picked
// from the equipment library, the counts in series and in parallel, every rule as a line with
// its numbers, and the priced bill of materials. It follows the panel it was opened from; the
// picked models are kept in the database's settings and picked again next time.
class TFrmSystemConfig : public TFrmDocBase {
    Q_OBJECT

public:
    explicit TFrmSystemConfig(QWidget* owner = nullptr);
    void FormCreate() override;
    ~TFrmSystemConfig() override;

    // Shows the panel's last results and follows its next calculations.
    void Follow(TFrmControlPanel* panel);
    // Configures for the results of one calculation.
    void ShowResult(const SizingResult& result);

    // The configuration shown; none before a result.
    const std::optional<SystemConfiguration>& Configuration() const { return m_configuration; }
    // "导出配置清单": the bill of materials as a new workbook, shown by the desktop.
    void btnExportBomClick();

    QComboBox* cbModule;
    QComboBox* cbBattery;
    QComboBox* cbController;
    QLabel* lbDemand;
    QLabel* lbLines;     // the rules, one per line
    QLabel* lbProblems;  // what could not be configured
    QTableWidget* tbBom;
    QLabel* lbOverSizing;
    QAction* btnExportBom;

private:
    class LibraryWatch;

    void BuildControls();
    // Fills the drop-downs from the library, keeping each one's pick where the model is still
    // there; `chosen` names the picks to make instead.
    void FillLists(const ChosenEquipment* chosen = nullptr);
    void PickChanged();
    void Reconfigure();
    void ShowConfiguration();
    void ShowPanelResult();

    QPointer<TFrmControlPanel> m_panel;
    QMetaObject::Connection m_following;
    std::optional<SizingResult> m_result;
    std::optional<SystemConfiguration> m_configuration;
    EquipmentLibrary m_library;
    std::unique_ptr<LibraryWatch> m_watch;
    bool m_filling = false;
};
