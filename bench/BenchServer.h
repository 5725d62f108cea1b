#pragma once

// The benchmarks' own PostgreSQL server: a cluster kept in the bench cache folder
// (server-pgVERSION/) beside the plant folders, started on first use on a Unix socket only (in a
// private temporary folder) with durable commits, and stopped when the run ends. The bench
// plant of a size is copied once from its folder into a database of that cluster (the copy
// pcr1-plantdb copy makes) and reused by later runs; delete the cluster folder after changing
// the demo generator. As root the cluster belongs to "postgres", as the private test servers do.
// PCR1_BENCH_ENGINES=embedded keeps the run to the plant folders.

#include "database/Connection.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pcr1::bench {

class BenchServer {
public:
  // The running server, started on the first call; nothing (the reason printed once) when no
  // server can be started here or the run is kept to the embedded engine.
  static BenchServer* get();

  // The bench plant of that many documents on the server (built from benchPlant(documents) on
  // first use): its address, read-only for the benchmarks.
  std::string plant(int documents);
  // A copy of that plant for benchmarks that write, made once per run and dropped when the
  // server stops. Made before any station connects to the plant (a copy needs it idle).
  std::string writablePlant(int documents);
  // A station's connection to a server plant, with the password and role password of the folder
  // it was copied from, under a login of that plant size's own (server logins are cluster-wide).
  std::unique_ptr<database::Connection> connect(const std::string& address, int documents, int company = 1);

  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;
  ~BenchServer();

private:
  BenchServer(std::filesystem::path bin, std::filesystem::path data);
  void start();
  void stop() noexcept;
  std::string address(std::string_view database) const;
  void prepare(int documents);

  std::filesystem::path bin_, data_, socket_;
  bool running_ = false;
  std::set<int> prepared_; // the plant sizes whose databases are ready this run
};

} // namespace pcr1::bench
