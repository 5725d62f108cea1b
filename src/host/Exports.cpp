// The library's only exported symbols. A C host cannot catch C++ exceptions, so every entry
// point turns a failure into a status and keeps its message for pcr1_last_error().

#include "host/Module.h"
#include "host/pcr1.h"
#include "ui/QtModuleUi.h"

#include <exception>
#include <memory>
#include <string>

#define PCR1_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string lastError;

pcr1::host::Module& module() {
  static pcr1::host::Module instance([] { return std::make_unique<pcr1::ui::QtModuleUi>(); });
  return instance;
}

template <typename F> int guarded(F&& f) {
  lastError.clear();
  try {
    f();
    return 0;
  } catch (const std::exception& e) {
    lastError = e.what();
  } catch (...) {
    lastError = "Erro desconhecido.";
  }
  return 1;
}

__attribute__((constructor)) void onLoad() {
  try {
    module().load();
  } catch (...) {
    // Reported by the first call that needs the connection module.
  }
}

} // namespace

PCR1_EXPORT int DBSyncXE(int32_t, int32_t, const char* connection_text) {
  return guarded([&] { module().DBSyncXE(connection_text != nullptr ? connection_text : ""); });
}

PCR1_EXPORT int SetEmpresa(double empresa) {
  return guarded([&] { module().SetEmpresa(empresa); });
}

PCR1_EXPORT int Ex_F_PontoControleRastreabilidade1(int32_t, uint8_t modal) {
  return guarded([&] { module().Ex_F_PontoControleRastreabilidade1(modal != 0); });
}

PCR1_EXPORT int LibExit(void) {
  return guarded([&] { module().LibExit(); });
}

PCR1_EXPORT const char* pcr1_last_error(void) { return lastError.c_str(); }
