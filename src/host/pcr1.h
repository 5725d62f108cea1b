/* The module's entry points, as a host program calls them after loading libpcr1.so.
 * Every call returns 0 on success and non-zero on failure; after a failure
 * pcr1_last_error() gives the message (UTF-8), valid until the next call. */
#ifndef PCR1_H
#define PCR1_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Hands over the login: lines "NAME=value" in Windows-1252 ("SERVER NAME", "USER NAME",
 * "PASSWORD", "DEFAULT COMPANY") and connects. The first two arguments are not used. */
int DBSyncXE(int32_t reserved1, int32_t reserved2, const char* connection_text);
/* Sets the working company of the database session. */
int SetEmpresa(double empresa);
/* Opens the station window: modal (non-zero) returns when it is closed; modeless returns at
 * once. The first argument is not used. */
int Ex_F_PontoControleRastreabilidade1(int32_t reserved, uint8_t modal);
/* Releases the module's objects; call before unloading the library. */
int LibExit(void);
/* The message of the last failed call. */
const char* pcr1_last_error(void);

typedef int (*pcr1_DBSyncXE_fn)(int32_t, int32_t, const char*);
typedef int (*pcr1_SetEmpresa_fn)(double);
typedef int (*pcr1_Ex_F_PontoControleRastreabilidade1_fn)(int32_t, uint8_t);
typedef int (*pcr1_LibExit_fn)(void);
typedef const char* (*pcr1_last_error_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
