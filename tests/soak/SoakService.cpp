#include "SoakService.h"

namespace pcr1::soak {

SoakService::SoakService(std::uint64_t seed) : random_(seed) {
  standin::StandinConfig config;
  config.port = 0;
  standin_ = std::make_unique<standin::EcoTraceStandin>(config);
  standin_->start();
}

SoakService::~SoakService() { standin_->stop(); }

void SoakService::talvezFalhe() {
  std::lock_guard lock(mutex_);
  if (std::uniform_int_distribution<int>(1, 25)(random_) != 1) return;
  standin::PathBehaviour b;
  // Up to four failing requests: the client's three attempts can all fail, and the operator
  // confirms again.
  b.times = std::uniform_int_distribution<int>(1, 4)(random_);
  std::string kind;
  switch (std::uniform_int_distribution<int>(0, 5)(random_)) {
  case 0:
    b.mode = standin::ReplyMode::HttpError;
    b.status = 503;
    kind = "http 503";
    break;
  case 1:
    b.mode = standin::ReplyMode::Drop;
    kind = "dropped connection";
    break;
  case 2:
    b.mode = standin::ReplyMode::NotJson;
    kind = "reply not JSON";
    break;
  case 3:
    b.mode = standin::ReplyMode::Fail;
    kind = "refused (success false)";
    break;
  case 4:
    b.mode = standin::ReplyMode::HttpText;
    b.status = 502;
    kind = "http 502 plain text";
    break;
  default:
    // A late answer: the service did its work, the client had given up on it.
    b.mode = standin::ReplyMode::Ok;
    b.delayMs = kAtrasoAlemDoPrazo;
    b.body = R"({"msg":"Registro recebido","success":true})";
    b.times = 1;
    kind = "answer after the time-out";
    break;
  }
  ++falhas_[kind];
  standin_->setBehaviour(kCorrelacionamento, b);
}

} // namespace pcr1::soak
