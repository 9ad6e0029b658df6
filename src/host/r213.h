/* The R213 module's exports, as a host sees them.
 *
 * The host loads libr213 at run time and calls, in this order: DBSyncXE once,
 * SetEmpresa whenever its company changes, Ex_F_RControlePreEmbarqueV2 each
 * time the user opens the report, LibExit once; then it unloads the module.
 *
 * Errors leave the exports for the host:
 *
 * - Linux (libr213.so): as C++ exceptions derived from std::exception
 *   (what() is the message); the host is a C++ program built alike.
 * - Windows (r213.dll, 32-bit): as a structured exception, which any host
 *   can catch (a Delphi host sees an EExternalException, a C host uses
 *   __try/__except or a vectored handler). Its code is R213_ERROR_CODE and
 *   its ExceptionInformation holds three pointers to the message, each
 *   NUL-terminated and valid until the next export call:
 *     [0] in the ANSI code page (char*), [1] in UTF-16 (wchar_t*),
 *     [2] in UTF-8 (char*).
 *   The exception is continuable: a host that continues gets the export's
 *   return with nothing more done. No C++ exception ever crosses the DLL's
 *   boundary, and the host's floating-point control word (Delphi unmasks
 *   division by zero, overflow and invalid operation) is left as it was.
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

#define R213_ERROR_CODE 0xE0523231u

/* On Windows the .def file names the exports (undecorated, and nothing else). */
#if defined(_WIN32)
#define R213_EXPORT
#else
#define R213_EXPORT __attribute__((visibility("default")))
#endif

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

/* Function-pointer types for hosts that resolve the exports (dlsym, GetProcAddress). */
typedef void(R213_CALL* R213_DBSyncXE)(int32_t, int32_t, const char*);
typedef void(R213_CALL* R213_SetEmpresa)(double);
typedef void(R213_CALL* R213_Ex_F_RControlePreEmbarqueV2)(int32_t, uint8_t);
typedef void(R213_CALL* R213_LibExit)(void);

#ifdef __cplusplus
}
#endif

#endif
