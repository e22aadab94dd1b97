#pragma once

#include "shell/UFrmNoCloseBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The system control screen: connection parameters of a local database, an SAP system and a
// database server, and the two log switches. Only the log switches act: they set the main data
// module's flags in memory. Nothing is read from or written to the settings file.
class TFrmStartSet : public TFrmNoCloseBase {
    Q_OBJECT

public:
    explicit TFrmStartSet(QWidget* owner = nullptr);

    // The family creation rule at the outer size 694 x 540, then 20 pixels further left.
    void FormCreate() override;

    void btOpenClick();
    void cblogshowClick();
    void cblogfileClick();

    QPushButton* btStart;
    QPushButton* btSaveProfile;
    QComboBox* cbLocalDBType;
    QLineEdit* editLocalPath;
    QPushButton* btOpen;
    QLineEdit* editLocalUserID;
    QLineEdit* editLocalPassword;
    QLineEdit* editSAPHost;
    QLineEdit* editSAPClient;
    QLineEdit* editSAPUserID;
    QLineEdit* editSAPPassword;
    QLineEdit* editSAPLang;
    QComboBox* cbremoteDBType;
    QLineEdit* editRemoteHost;
    QLineEdit* editRemoteDB;
    QLineEdit* editRemoteUserID;
    QLineEdit* editRemotePassword;
    QLineEdit* editClientID;
    QCheckBox* cblogshow;
    QCheckBox* cblogfile;
};
