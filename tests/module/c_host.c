/* A host written in C, as the plant's are: loads the module and runs the calls its arguments
 * name, in order, printing each call's status and message; it ends by returning from main
 * without LibExit unless --libexit is among them.
 *   c_host LIBRARY [--login CONNECTION-TEXT] [--empresa NUMBER] [--libexit] ... */
#include "host/pcr1.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void* entry(void* lib, const char* name) {
  void* f = dlsym(lib, name);
  if (f == NULL) {
    fprintf(stderr, "c_host: no %s\n", name);
    exit(2);
  }
  return f;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) {
    fprintf(stderr, "c_host: %s\n", dlerror());
    return 2;
  }
  pcr1_DBSyncXE_fn dbSync;
  pcr1_SetEmpresa_fn setEmpresa;
  pcr1_LibExit_fn libExit;
  pcr1_last_error_fn lastError;
  /* POSIX's way of turning dlsym's object pointer into a function pointer. */
  *(void**)(&dbSync) = entry(lib, "DBSyncXE");
  *(void**)(&setEmpresa) = entry(lib, "SetEmpresa");
  *(void**)(&libExit) = entry(lib, "LibExit");
  *(void**)(&lastError) = entry(lib, "pcr1_last_error");
  for (int i = 2; i < argc; ++i) {
    int rc;
    const char* call = argv[i];
    if (strcmp(call, "--login") == 0 && i + 1 < argc)
      rc = dbSync(0, 0, argv[++i]);
    else if (strcmp(call, "--empresa") == 0 && i + 1 < argc)
      rc = setEmpresa(strtod(argv[++i], NULL));
    else if (strcmp(call, "--libexit") == 0)
      rc = libExit();
    else
      return 2;
    printf("%s %d %s\n", call, rc, rc != 0 ? lastError() : "");
    fflush(stdout);
  }
  return 0;
}
