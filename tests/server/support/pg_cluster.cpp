/*
 * Runs a throwaway PostgreSQL cluster that the tests of one process share. The first call to get()
 * finds the programs, creates a cluster in a temporary folder and starts it, and later calls
 * return the same cluster or the same failure. newDatabase() then gives each caller an empty
 * database of its own, reached over a Unix socket. stopAll() destroys the cluster, which stops the
 * server and deletes the folder.
 */
#include "pg_cluster.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pqxx/pqxx>
#include <vector>

namespace varnel::server::test {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<PgCluster> instance;
// Set before the first attempt, so a failed start is not repeated for each test that asks.
bool tried = false;
std::string failure;

// Quotes for the shell. A quote inside closes the string, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Debian keeps the server programs out of PATH, one folder per version.
std::string findBin() {
  std::vector<fs::path> found;
  std::error_code ec;
  // With the error code a missing folder gives an empty loop instead of an exception.
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(e.path() / "bin" / "initdb") && fs::exists(e.path() / "bin" / "pg_ctl"))
      found.push_back(e.path() / "bin");
  if (found.empty()) return {};
  std::sort(found.begin(), found.end());
  return found.back().string();
}

}  // namespace

PgCluster* PgCluster::get(std::string* whyNot, bool* installed) {
  if (!tried) {
    tried = true;
    std::unique_ptr<PgCluster> c(new PgCluster());
    if (c->start(&failure)) instance = std::move(c);
  }
  if (!instance && whyNot) *whyNot = failure;
  // Answered even when the start failed, so a caller can tell a missing PostgreSQL from one that
  // did not come up.
  if (installed) *installed = !findBin().empty();
  return instance.get();
}

void PgCluster::stopAll() { instance.reset(); }

PgCluster::~PgCluster() { stop(); }

bool PgCluster::start(std::string* whyNot) {
  bin_ = findBin();
  if (bin_.empty()) {
    *whyNot = "PostgreSQL's initdb and pg_ctl are not installed (scripts/setup.sh installs postgresql-15)";
    return false;
  }
  // initdb refuses to run as root, so root needs another user for it.
  if (geteuid() == 0) {
    if (!getpwnam("postgres")) {
      *whyNot = "running as root and there is no postgres user to run initdb as";
      return false;
    }
    runAs_ = "postgres";
  }
  // Short, so the socket's path stays under the system's limit.
  char pattern[] = "/tmp/varnel-pg-XXXXXX";
  if (!mkdtemp(pattern)) {
    *whyNot = "no temporary folder";
    return false;
  }
  dir_ = pattern;
  if (!runAs_.empty()) {
    const passwd* pw = getpwnam(runAs_.c_str());
    // mkdtemp makes the folder for its creator alone; postgres could not enter it otherwise.
    if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      *whyNot = "cannot hand the temporary folder to postgres";
      return false;
    }
  }
  const std::string as = runAs_.empty() ? "" : "runuser -u " + runAs_ + " -- ";
  const std::string data = dir_ + "/data";
  const std::string init = as + quote(bin_ + "/initdb") + " -D " + quote(data) +
                           " -A trust -U postgres -E UTF8 --locale=C --no-sync > " + quote(dir_ + "/initdb.log") +
                           " 2>&1";
  if (std::system(init.c_str()) != 0) {
    *whyNot = "initdb failed (see " + dir_ + "/initdb.log)";
    return false;
  }
  // Only the socket in the folder; no TCP port at all.
  const std::string options = "-k " + dir_ + " -c listen_addresses= -c fsync=off -c max_connections=200";
  const std::string startCmd = as + quote(bin_ + "/pg_ctl") + " -D " + quote(data) + " -l " +
                               quote(dir_ + "/server.log") + " -w -t 60 -o " + quote(options) + " start > " +
                               quote(dir_ + "/pg_ctl.log") + " 2>&1";
  if (std::system(startCmd.c_str()) != 0) {
    *whyNot = "pg_ctl start failed (see " + dir_ + "/server.log)";
    return false;
  }
  // Set only after pg_ctl has reported success, so stop() does not try to stop a server that never
  // started.
  running_ = true;
  return true;
}

void PgCluster::stop() {
  if (running_) {
    const std::string as = runAs_.empty() ? "" : "runuser -u " + runAs_ + " -- ";
    const std::string cmd =
        as + quote(bin_ + "/pg_ctl") + " -D " + quote(dir_ + "/data") + " -m immediate -w -t 60 stop > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      // pg_ctl could not stop it: end the postmaster by its own pid.
      if (FILE* f = std::fopen((dir_ + "/data/postmaster.pid").c_str(), "r")) {
        long pid = 0;
        // The file's first line is the pid. Values of 1 and below are left out, since kill()
        // treats 0 and negative numbers as groups of processes.
        if (std::fscanf(f, "%ld", &pid) == 1 && pid > 1) kill(pid_t(pid), SIGKILL);
        std::fclose(f);
      }
    }
    running_ = false;
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // Makes a second stop() do nothing.
    dir_.clear();
  }
}

std::string PgCluster::newDatabase() {
  const std::string base = "postgresql://postgres@/";
  const std::string host = "?host=" + dir_;
  // The process id and a counter keep names apart, such as t4321_1 and t4321_2.
  const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  pqxx::connection admin(base + "postgres" + host);
  // CREATE DATABASE cannot run inside a transaction block.
  pqxx::nontransaction tx(admin);
  tx.exec("CREATE DATABASE " + tx.quote_name(name));
  return base + name + host;
}

}  // namespace varnel::server::test
