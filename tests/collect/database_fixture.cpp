/*
 * Runs a temporary PostgreSQL cluster for tests through the fleet's database.sh script. The
 * constructor makes a private temporary folder, takes a free loopback port and asks the script for
 * the connection string. Start, Stop and Crash pass that folder to the script, and the destructor
 * stops the cluster before deleting the folder.
 */
#include "database_fixture.h"

#include <libpq-fe.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "loopback.h"

namespace vantrel {
namespace {

const std::string kFleet = std::string(VANTREL_SOURCE_DIR) + "/tests/fleet/";

// Runs a shell command and returns everything it printed, with trailing newlines removed, or an
// empty string when the pipe cannot be opened.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

}  // namespace

CTestDatabase::CTestDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-db-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the folder name; when it fails the
    // folder stays empty.
    folder_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    port_ = std::to_string(FreeLoopbackPort());
    conninfo_ = Output(kFleet + "database.sh conninfo " + port_);
}

CTestDatabase::~CTestDatabase() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool CTestDatabase::Start() {
    return std::system((kFleet + "database.sh start " + folder_ + " " + port_).c_str()) == 0;
}

bool CTestDatabase::Stop() {
    return std::system((kFleet + "database.sh stop " + folder_).c_str()) == 0;
}

bool CTestDatabase::Crash() {
    return std::system((kFleet + "database.sh crash " + folder_).c_str()) == 0;
}

std::string CTestDatabase::Query(const std::string& sql) const {
    // Each query opens a new connection, so a cluster stopped or restarted since the last call
    // leaves no stale connection behind.
    PGconn* connection = PQconnectdb(conninfo_.c_str());
    std::string value = "error";
    if (PQstatus(connection) == CONNECTION_OK) {
        PGresult* result = PQexec(connection, sql.c_str());
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) {
            value = PQgetvalue(result, 0, 0);
        }
        PQclear(result);
    }
    PQfinish(connection);
    return value;
}

}  // namespace vantrel
