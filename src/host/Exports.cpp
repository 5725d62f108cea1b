// The library's only exported symbols. A C host cannot catch C++ exceptions, so every entry
// point turns a failure into a status and keeps its message for pcr1_last_error().

#include "database/ExcertoDaEntrada.h"
#include "host/Module.h"
#include "host/pcr1.h"
#include "ui/QtModuleUi.h"

#include <exception>
#include <memory>
#include <string>

#define PCR1_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string lastError;

// Never destroyed. A host may end without LibExit; a static module would then destroy the
// application object and its windows after Qt's own statics are gone, and crash the host on its
// way out. Left alone, they end with the process.
pcr1::host::Module& module() {
  static auto* const instance = new pcr1::host::Module([] { return std::make_unique<pcr1::ui::QtModuleUi>(); });
  return *instance;
}

// Whatever a message repeats of its inputs, the host gets a bounded text.
constexpr std::size_t kMaxLastError = 4096;

template <typename F> int guarded(F&& f) {
  lastError.clear();
  try {
    f();
    return 0;
  } catch (const std::exception& e) {
    lastError = pcr1::database::ExcertoDaEntrada(e.what(), kMaxLastError);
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
