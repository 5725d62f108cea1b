#pragma once

// The traceability stand-in of a soak run, on a loopback port, made to flap: now and then the
// correlation path answers with an HTTP error, a dropped connection, a reply that is not JSON,
// a refusal, or only after the client's time-out, for a few requests, then well again.

#include "ecotrace-standin/EcoTraceStandin.h"

#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>

namespace pcr1::soak {

class SoakService {
public:
  static constexpr const char* kCorrelacionamento = "/abate/correlacionamento";
  // Longer than the client's read time-out for one request.
  static constexpr int kAtrasoAlemDoPrazo = 1'400;

  explicit SoakService(std::uint64_t seed);
  ~SoakService();
  std::string url() const { return standin_->baseUrl(); }

  // Called once per animal: sometimes starts a spell of failures.
  void talvezFalhe();
  const std::map<std::string, int>& falhas() const { return falhas_; }
  std::vector<standin::RecordedRequest> pedidos() const { return standin_->requests(); }

private:
  std::unique_ptr<standin::EcoTraceStandin> standin_;
  std::mutex mutex_;
  std::mt19937_64 random_;
  std::map<std::string, int> falhas_; // spells by kind
};

} // namespace pcr1::soak
