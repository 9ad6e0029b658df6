/* The R213 module's exports, as a host sees them.
 *
 * The host loads libr213 at run time and calls, in this order: DBSyncXE once,
 * SetEmpresa whenever its company changes, Ex_F_RControlePreEmbarqueV2 each
 * time the user opens the report, LibExit once; then it unloads the module.
 *
 * Errors leave the exports as C++ exceptions derived from std::exception
 * (what() is the message); a C host must not let them happen.
 */
#ifndef R213_H
#define R213_H

#include <stdint.h>

/* On 32-bit x86 the host passes the first three integer arguments in
 * registers, left to right, and the callee clears the stack. */
#if defined(__i386__)
#define R213_CALL __attribute__((regparm(3), stdcall))
#else
#define R213_CALL
#endif

#define R213_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Attaches the module to the host's database: connectionText holds
 * NAME=VALUE lines ("SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY")
 * in the process locale's character set (Latin-1 when the locale names
 * none). The first two arguments are not used. */
R213_EXPORT void R213_CALL DBSyncXE(int32_t reserved1, int32_t reserved2, const char* connectionText);

/* Sets the current company of the open session. */
R213_EXPORT void R213_CALL SetEmpresa(double codigoEmpresa);

/* Opens a new report screen; modal != 0 waits until the user closes it. */
R213_EXPORT void R213_CALL Ex_F_RControlePreEmbarqueV2(int32_t reserved, uint8_t modal);

/* Frees the module-wide objects; no export may be called afterwards. */
R213_EXPORT void R213_CALL LibExit(void);

/* Function-pointer types for hosts that resolve the exports with dlsym. */
typedef void(R213_CALL* R213_DBSyncXE)(int32_t, int32_t, const char*);
typedef void(R213_CALL* R213_SetEmpresa)(double);
typedef void(R213_CALL* R213_Ex_F_RControlePreEmbarqueV2)(int32_t, uint8_t);
typedef void(R213_CALL* R213_LibExit)(void);

#ifdef __cplusplus
}
#endif

#endif
