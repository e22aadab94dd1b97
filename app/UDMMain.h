#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/RuntimeLayout.h"
#include "store/ConnectionManager.h"
#include "store/Schema.h"

class TDMEquipment;
class TDMSuntime;
class TDMUnit;

// Where start-up reports a failure it goes on after (the windows show it in a message box).
class StartupReporter {
public:
    virtual ~StartupReporter() = default;
    virtual void ReportError(const std::string& text) = 0;
};

// The main data module: the database connection, the main schema, the values of settings.Ini,
// and the owner of the reference data modules.
class TDMMain {
public:
    // The product's web server used when settings.Ini names none ([Web] Host).
    static constexpr const char* kDefaultWebHost = "www.solvane.cn";

    // Builds the connection manager and tmpSchema; touches no file. A folder alone means
    // everything beside it: settings.Ini, data/ and the database used in place.
    explicit TDMMain(std::string executableFolder);
    explicit TDMMain(RuntimeLayout layout);
    ~TDMMain();

    // OpenConnection, both log flags true, ReadSettings. A failure is reported and the rest of
    // the handler skipped; values read before it stay. A web host that is no host name or
    // address (with an optional port) is reported too, and the default host is used.
    void DataModuleCreate(StartupReporter& reporter);
    void OpenConnection();
    void ReadSettings();
    // Creates DMSuntime and DMUnit if not set and opens their tables. Failures propagate.
    void OpenReferenceModules();
    // Creates DMEquipment if not set and opens its tables; made at first use, not at start.
    void OpenEquipmentModule();

    const std::string& ExecutableFolder() const { return m_layout.executableFolder; }
    // Where data/ (templates, the delivered database) and the help file are found.
    const std::string& ProgramFolder() const { return m_layout.programFolder; }
    const RuntimeLayout& Layout() const { return m_layout; }

    ConnectionManager connectionManager;
    Schema tmpSchema;
    std::unique_ptr<SqliteConnection> connection;

    // settings.Ini, section Local
    std::string LocalDBType, LocalPath, LocalUserID, LocalPassword;
    // section Remote
    std::string RemoteDBType, RemoteHost, RemoteUserID, RemotePassword, RemoteDB;
    // section Sap
    std::string SapHost, SapClient, SapUserID, SapPassword, SapLang;
    // section Smtp
    std::string SmtpServerName;
    std::int32_t SmtpServerPort = 0;
    std::string SmtpServerUser, SmtpServerPassword, SmtpSMTPAuthType, SmtpMailto;
    // section Other
    bool IsLogShow = true;
    bool IsLogFile = true;
    // section Web: the host (and optional ":port") of the product's web server, for every
    // address the program opens or requests.
    std::string WebHost = kDefaultWebHost;

private:
    void ReportWebHostProblem(StartupReporter& reporter);

    RuntimeLayout m_layout;
    std::string m_webHostProblem;  // set by ReadSettings, reported by DataModuleCreate
    std::unique_ptr<TDMSuntime> m_suntime;
    std::unique_ptr<TDMUnit> m_unit;
    std::unique_ptr<TDMEquipment> m_equipment;
};

extern TDMMain* DMMain;
