#pragma once

#include <string>

namespace vantrel {

// A PostgreSQL cluster of tests/fleet/database.sh in a temporary folder on a free port.
class CTestDatabase {
  public:
    CTestDatabase();
    ~CTestDatabase();

    bool Start();
    bool Stop();   // a fast shutdown
    bool Crash();  // an immediate shutdown: recovery from the write-ahead log at the next start
    const std::string& Conninfo() const { return conninfo_; }
    // The first column of the first row of a query, or "error" when it fails.
    std::string Query(const std::string& sql) const;

  private:
    std::string folder_;
    std::string port_;
    std::string conninfo_;
};

}  // namespace vantrel
