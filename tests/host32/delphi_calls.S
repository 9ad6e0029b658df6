/* Calls into the module exactly as a 32-bit Delphi host does, and checks
 * that the callee kept the convention: Delphi's "register" convention puts
 * the first three integer arguments in EAX, EDX and ECX, pushes a double on
 * the stack, and expects the callee to pop its stack arguments and to keep
 * EBX, ESI, EDI and EBP.
 *
 *   unsigned delphi_call_registers(FARPROC fn, unsigned eax, unsigned edx, unsigned ecx);
 *   unsigned delphi_call_double(FARPROC fn, double value);
 *
 * Both are cdecl and return 0 when the callee kept the convention, else a
 * mask: 1 EBX, 2 ESI, 4 EDI, 8 EBP, 16 the stack (ESP) changed. */

        .text
        .globl  _delphi_call_registers
        .globl  _delphi_call_double

        .set    EBX_MARK, 0x5EB5EB5E
        .set    ESI_MARK, 0x51515151
        .set    EDI_MARK, 0xD1D1D1D1

/* A cdecl frame that keeps the caller's registers, the target in `target`,
 * and the frame and stack as they must be again after the call. */
        .macro  ENTER_CALL
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    8(%ebp), %eax
        movl    %eax, target
        movl    %ebp, savedEbp
        movl    %esp, savedEsp
        .endm

_delphi_call_registers:
        ENTER_CALL
        movl    12(%ebp), %eax
        movl    16(%ebp), %edx
        movl    20(%ebp), %ecx
        movl    $EBX_MARK, %ebx
        movl    $ESI_MARK, %esi
        movl    $EDI_MARK, %edi
        call    *target
        jmp     check

_delphi_call_double:
        ENTER_CALL
        pushl   16(%ebp)        /* the double's high half, then its low half */
        pushl   12(%ebp)
        movl    $EBX_MARK, %ebx
        movl    $ESI_MARK, %esi
        movl    $EDI_MARK, %edi
        xorl    %eax, %eax      /* garbage a careless callee might read as an argument */
        movl    $0xDEADBEEF, %edx
        movl    $0xDEADBEEF, %ecx
        call    *target
        /* fall through */

check:
        xorl    %eax, %eax
        cmpl    $EBX_MARK, %ebx
        je      1f
        orl     $1, %eax
1:      cmpl    $ESI_MARK, %esi
        je      2f
        orl     $2, %eax
2:      cmpl    $EDI_MARK, %edi
        je      3f
        orl     $4, %eax
3:      cmpl    savedEbp, %ebp
        je      4f
        orl     $8, %eax
4:      cmpl    savedEsp, %esp
        je      5f
        orl     $16, %eax
5:      movl    savedEbp, %ebp
        movl    savedEsp, %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

        .data
        .align  4
target:   .long 0
savedEbp: .long 0
savedEsp: .long 0
