/*
 * The host run-time's records as the line sequential handler sees them:
 * FileControlBlock, FileDescription, ProgramContext, ProgramInfo, the routine
 * slot type, every bit value the handler tests or sets, the two lookups every
 * routine makes, and the host services the handler imports.
 *
 * This header is the binary contract between two separately built libraries,
 * so it is plain C (C99 and later, or C++) and every offset is pinned by a
 * static assertion. Every routine that crosses between host and handler
 * uses the C calling convention, whatever a host's compiler takes by
 * default (on 32-bit Windows, /Gz or /Gr would otherwise change it).
 *
 * 32-bit layout (pointers are 4 bytes): exactly the host's offsets.
 * 64-bit layout (pointers are 8 bytes): the host's offsets cannot hold once a
 * pointer widens, so host and handler agree on this one instead. Same fields,
 * widths and bit values; every pointer is 8-aligned; reserved space keeps the
 * host's gaps (a 4-byte reserved gap between pointers becomes pointer-sized):
 *
 *   FileControlBlock        32-bit  64-bit     FileDescription   32 / 64-bit
 *     fileIndex             0x04    0x04         fileAttributes    0x0C
 *     requestMode           0x18    0x18         declFlags         0x0F
 *     openMode              0x1A    0x1A         maxRecordLength   0x10
 *     requestOptions        0x1C    0x1C         minRecordLength   0x14
 *     stateFlags            0x20    0x20         flushLength       0x18
 *     fileDesc              0x24    0x28         flushFlags        0x50
 *     statusCode            0x28    0x30         statusEncoding    0x52
 *     lastOperation         0x2A    0x32         statusOffset      0x58
 *     currentOperation      0x2B    0x33         statusBase        0x80
 *     stream                0x30    0x38
 *     fileName              0x38    0x48       ProgramContext
 *     recordArea            0x44    0x60         programInfo  0x1C / 0x20
 *     writeLength           0x50    0x78
 *     readLength            0x54    0x7C       ProgramInfo       32 / 64-bit
 *     advanceCount          0x88    0xB0         optionFlags       0x16
 *     advanceFlags          0x8C    0xB4         fileTable         0x20
 *     lineState             0x8D    0xB5
 *     readRoutine           0x90    0xB8
 *     writeRoutine          0x94    0xC0
 *     closeRoutine          0xA4    0xE0
 *     openRoutine           0xA8    0xE8
 *
 * The thread storage block returned by threadStorage() is two pointer-sized
 * words: word 0 the innermost recovery point (a jmp_buf address), word 1 a
 * value the handler only passes on.
 */
#ifndef RTQ_RECORDS_H
#define RTQ_RECORDS_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h> /* static_assert in C11 */
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define RTQ_CDECL __cdecl
#else
#define RTQ_CDECL
#endif

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#define RTQ_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
/* Before C11: an array of negative size stops the compile just the same. */
#define RTQ_JOIN_(a, b) a##b
#define RTQ_JOIN(a, b) RTQ_JOIN_(a, b)
#define RTQ_STATIC_ASSERT(condition, message) \
    typedef char RTQ_JOIN(rtqContractCheckAtLine, __LINE__)[(condition) ? 1 : -1]
#endif

#if UINTPTR_MAX > 0xFFFFFFFFu
#define RTQ_WIDE_POINTERS 1
#else
#define RTQ_WIDE_POINTERS 0
#endif

struct FileControlBlock;
struct ProgramContext;

/* A routine slot: takes the control block and the calling program's context. */
typedef void(RTQ_CDECL *HandlerRoutine)(struct FileControlBlock *fcb, struct ProgramContext *ctx);

/* requestMode / openMode bits */
enum {
    RTQ_MODE_INPUT = 0x8000,
    RTQ_MODE_OUTPUT = 0x4000,
    RTQ_MODE_IO = 0x2000,
    RTQ_MODE_EXTEND = 0x1000
};

/* requestOptions bits */
enum { RTQ_OPTION_REEL_OR_UNIT = 0x4000 };

/* stateFlags bits */
#define RTQ_STATE_OPTIONAL_ABSENT 0x80000000u
#define RTQ_STATE_INTERACTIVE 0x40000000u
#define RTQ_STATE_AT_END 0x10000000u
#define RTQ_STATE_DESC_BY_INDEX 0x01000000u
/* The bits the handler sets; the host clears them between uses of a block. */
#define RTQ_STATE_HANDLER_BITS \
    (RTQ_STATE_OPTIONAL_ABSENT | RTQ_STATE_INTERACTIVE | RTQ_STATE_AT_END)

/* currentOperation / lastOperation codes */
enum { RTQ_OP_READ = 0x80, RTQ_OP_WRITE = 0x40, RTQ_OP_CLOSE = 0x02 };

/* advanceFlags bits */
enum { RTQ_ADVANCE_PHRASE = 0x20, RTQ_ADVANCE_PAGE = 0x04 };

/* lineState: exactly this value means the last record's line end is owed. */
enum { RTQ_LINE_END_OWED = 0x40 };

/* FileDescription bits */
enum {
    RTQ_ATTR_ACCEPTED = 0x40,      /* the only fileAttributes bit allowed */
    RTQ_DECL_OPTIONAL = 0x80,      /* declFlags */
    RTQ_FLUSH_ON_LENGTH = 0x20,    /* flushFlags */
    RTQ_STATUS_EBCDIC = 0x80,      /* statusEncoding, tested first */
    RTQ_STATUS_NATIONAL = 0x10     /* statusEncoding */
};

/* ProgramInfo.optionFlags */
enum { RTQ_OPTION_EBCDIC_DATA = 0x20 };

typedef struct FileDescription {
    uint8_t reserved00[0x0C];
    uint8_t fileAttributes;  /* 0x0C */
    uint8_t reserved0D[2];
    uint8_t declFlags;       /* 0x0F */
    uint32_t maxRecordLength; /* 0x10 */
    uint32_t minRecordLength; /* 0x14 */
    uint32_t flushLength;     /* 0x18 */
    uint8_t reserved1C[0x50 - 0x1C];
    uint8_t flushFlags;      /* 0x50 */
    uint8_t reserved51;
    uint8_t statusEncoding;  /* 0x52 */
    uint8_t reserved53[0x58 - 0x53];
    uint32_t statusOffset;   /* 0x58 */
    uint8_t reserved5C[0x80 - 0x5C];
    char **statusBase;       /* 0x80: the cell holding the item's base address */
    void *reservedTail[2];
} FileDescription;

typedef struct ProgramInfo {
    uint8_t reserved00[0x16];
    uint8_t optionFlags;     /* 0x16 */
    uint8_t reserved17[0x20 - 0x17];
    FileDescription **fileTable; /* 0x20, indexed by fileIndex - 1 */
    void *reservedTail[2];
} ProgramInfo;

typedef struct ProgramContext {
    uint8_t reserved00[RTQ_WIDE_POINTERS ? 0x20 : 0x1C];
    ProgramInfo *programInfo; /* 0x1C (32-bit), 0x20 (64-bit) */
    void *reservedTail[2];
} ProgramContext;

typedef struct FileControlBlock {
    uint8_t reserved00[4];
    uint32_t fileIndex;          /* 0x04 */
    uint8_t reserved08[0x18 - 0x08];
    uint16_t requestMode;        /* 0x18 */
    uint16_t openMode;           /* 0x1A */
    uint16_t requestOptions;     /* 0x1C */
    uint8_t reserved1E[2];
    uint32_t stateFlags;         /* 0x20 */
#if RTQ_WIDE_POINTERS
    uint8_t reserved24[4];
#endif
    FileDescription *fileDesc;   /* 0x24 / 0x28 */
    uint16_t statusCode;         /* 0x28 / 0x30 */
    uint8_t lastOperation;       /* 0x2A / 0x32 */
    uint8_t currentOperation;    /* 0x2B / 0x33 */
    uint8_t reserved2C[4];
    void *stream;                /* 0x30 / 0x38 */
    void *reserved34;
    const char *fileName;        /* 0x38 / 0x48 */
    void *reserved3C[2];
    char *recordArea;            /* 0x44 / 0x60 */
    void *reserved48[2];
    uint32_t writeLength;        /* 0x50 / 0x78 */
    uint32_t readLength;         /* 0x54 / 0x7C */
    uint8_t reserved58[0x88 - 0x58];
    uint32_t advanceCount;       /* 0x88 / 0xB0 */
    uint8_t advanceFlags;        /* 0x8C / 0xB4 */
    uint8_t lineState;           /* 0x8D / 0xB5 */
    uint8_t reserved8E[2];
    HandlerRoutine readRoutine;  /* 0x90 / 0xB8 */
    HandlerRoutine writeRoutine; /* 0x94 / 0xC0 */
    void *reserved98[3];
    HandlerRoutine closeRoutine; /* 0xA4 / 0xE0 */
    HandlerRoutine openRoutine;  /* 0xA8 / 0xE8 */
    void *reservedTail[4];
} FileControlBlock;

#define RTQ_AT(type, field, narrow, wide) \
    RTQ_STATIC_ASSERT(offsetof(type, field) == (RTQ_WIDE_POINTERS ? (wide) : (narrow)), \
                  #type "." #field " is off its contract offset")
#define RTQ_WIDTH(type, field, width) \
    RTQ_STATIC_ASSERT(sizeof(((type *)0)->field) == (width), #type "." #field " has the wrong width")

RTQ_AT(FileControlBlock, fileIndex, 0x04, 0x04);
RTQ_AT(FileControlBlock, requestMode, 0x18, 0x18);
RTQ_AT(FileControlBlock, openMode, 0x1A, 0x1A);
RTQ_AT(FileControlBlock, requestOptions, 0x1C, 0x1C);
RTQ_AT(FileControlBlock, stateFlags, 0x20, 0x20);
RTQ_AT(FileControlBlock, fileDesc, 0x24, 0x28);
RTQ_AT(FileControlBlock, statusCode, 0x28, 0x30);
RTQ_AT(FileControlBlock, lastOperation, 0x2A, 0x32);
RTQ_AT(FileControlBlock, currentOperation, 0x2B, 0x33);
RTQ_AT(FileControlBlock, stream, 0x30, 0x38);
RTQ_AT(FileControlBlock, fileName, 0x38, 0x48);
RTQ_AT(FileControlBlock, recordArea, 0x44, 0x60);
RTQ_AT(FileControlBlock, writeLength, 0x50, 0x78);
RTQ_AT(FileControlBlock, readLength, 0x54, 0x7C);
RTQ_AT(FileControlBlock, advanceCount, 0x88, 0xB0);
RTQ_AT(FileControlBlock, advanceFlags, 0x8C, 0xB4);
RTQ_AT(FileControlBlock, lineState, 0x8D, 0xB5);
RTQ_AT(FileControlBlock, readRoutine, 0x90, 0xB8);
RTQ_AT(FileControlBlock, writeRoutine, 0x94, 0xC0);
RTQ_AT(FileControlBlock, closeRoutine, 0xA4, 0xE0);
RTQ_AT(FileControlBlock, openRoutine, 0xA8, 0xE8);
RTQ_WIDTH(FileControlBlock, fileIndex, 4);
RTQ_WIDTH(FileControlBlock, requestMode, 2);
RTQ_WIDTH(FileControlBlock, openMode, 2);
RTQ_WIDTH(FileControlBlock, requestOptions, 2);
RTQ_WIDTH(FileControlBlock, stateFlags, 4);
RTQ_WIDTH(FileControlBlock, fileDesc, sizeof(void *));
RTQ_WIDTH(FileControlBlock, statusCode, 2);
RTQ_WIDTH(FileControlBlock, lastOperation, 1);
RTQ_WIDTH(FileControlBlock, currentOperation, 1);
RTQ_WIDTH(FileControlBlock, stream, sizeof(void *));
RTQ_WIDTH(FileControlBlock, fileName, sizeof(void *));
RTQ_WIDTH(FileControlBlock, recordArea, sizeof(void *));
RTQ_WIDTH(FileControlBlock, writeLength, 4);
RTQ_WIDTH(FileControlBlock, readLength, 4);
RTQ_WIDTH(FileControlBlock, advanceCount, 4);
RTQ_WIDTH(FileControlBlock, advanceFlags, 1);
RTQ_WIDTH(FileControlBlock, lineState, 1);
RTQ_WIDTH(FileControlBlock, readRoutine, sizeof(void *));
RTQ_WIDTH(FileControlBlock, writeRoutine, sizeof(void *));
RTQ_WIDTH(FileControlBlock, closeRoutine, sizeof(void *));
RTQ_WIDTH(FileControlBlock, openRoutine, sizeof(void *));

RTQ_AT(FileDescription, fileAttributes, 0x0C, 0x0C);
RTQ_AT(FileDescription, declFlags, 0x0F, 0x0F);
RTQ_AT(FileDescription, maxRecordLength, 0x10, 0x10);
RTQ_AT(FileDescription, minRecordLength, 0x14, 0x14);
RTQ_AT(FileDescription, flushLength, 0x18, 0x18);
RTQ_AT(FileDescription, flushFlags, 0x50, 0x50);
RTQ_AT(FileDescription, statusEncoding, 0x52, 0x52);
RTQ_AT(FileDescription, statusOffset, 0x58, 0x58);
RTQ_AT(FileDescription, statusBase, 0x80, 0x80);
RTQ_WIDTH(FileDescription, fileAttributes, 1);
RTQ_WIDTH(FileDescription, declFlags, 1);
RTQ_WIDTH(FileDescription, maxRecordLength, 4);
RTQ_WIDTH(FileDescription, minRecordLength, 4);
RTQ_WIDTH(FileDescription, flushLength, 4);
RTQ_WIDTH(FileDescription, flushFlags, 1);
RTQ_WIDTH(FileDescription, statusEncoding, 1);
RTQ_WIDTH(FileDescription, statusOffset, 4);
RTQ_WIDTH(FileDescription, statusBase, sizeof(void *));

RTQ_AT(ProgramContext, programInfo, 0x1C, 0x20);
RTQ_AT(ProgramInfo, optionFlags, 0x16, 0x16);
RTQ_AT(ProgramInfo, fileTable, 0x20, 0x20);
RTQ_WIDTH(ProgramInfo, optionFlags, 1);
RTQ_WIDTH(ProgramInfo, fileTable, sizeof(void *));

/* The flag words' bits all sit in their most significant byte. */
RTQ_STATIC_ASSERT(RTQ_STATE_HANDLER_BITS >> 24 == 0xD0, "stateFlags bits left the top byte");

#undef RTQ_AT
#undef RTQ_WIDTH

/* The FileDescription of the file: through fileIndex when the host says so. */
static inline FileDescription *fileDescriptionOf(const FileControlBlock *fcb,
                                                 const ProgramContext *ctx)
{
    if (fcb->stateFlags & RTQ_STATE_DESC_BY_INDEX)
        return ctx->programInfo->fileTable[fcb->fileIndex - 1];
    return fcb->fileDesc;
}

/* fileDescriptionOf where each pointer on the way is tested: null when the
 * host's records lead nowhere (OPEN, which proves them for the verbs after). */
static inline FileDescription *fileDescriptionFound(const FileControlBlock *fcb, const ProgramContext *ctx)
{
    if (!(fcb->stateFlags & RTQ_STATE_DESC_BY_INDEX))
        return fcb->fileDesc;
    if (ctx->programInfo->fileTable == 0 || fcb->fileIndex == 0)
        return 0;
    return ctx->programInfo->fileTable[fcb->fileIndex - 1];
}

/* Address of the program's FILE STATUS item; null when it has none. */
static inline unsigned char *statusItemAddress(const FileDescription *fd)
{
    uintptr_t base = (uintptr_t)*fd->statusBase;
    uintptr_t addr = base + fd->statusOffset;
    return (unsigned char *)addr;
}

/*
 * The size of a file's record area: the longest record, one byte more for
 * the LF that READ takes in with a full record (so that the next READ starts
 * on the next line), and one for the NUL READ stores after it.
 */
static inline size_t rtqRecordAreaSize(uint32_t maxRecordLength)
{
    return (size_t)maxRecordLength + 2;
}

/* The space byte of a record under the program's ebcdicData option: 0x20,
 * or 0x40 for EBCDIC data. The option's bit is itself 0x20, so the byte is
 * made by adding it, without a branch or a select on every record. */
RTQ_STATIC_ASSERT(RTQ_OPTION_EBCDIC_DATA == 0x20, "the space byte is 0x20 plus the ebcdicData bit");
static inline unsigned char recordSpaceOf(const ProgramContext *ctx)
{
    return (unsigned char)(0x20 + (ctx->programInfo->optionFlags & RTQ_OPTION_EBCDIC_DATA));
}

/*
 * Host services. The handler imports these by name; they are resolved when
 * the handler is loaded into a process that defines them (the replacement
 * run-time librtqrlib, or any other host offering the same four).
 */
void **RTQ_CDECL threadStorage(void);
int RTQ_CDECL rtqDebugStartMsg(int a, int b, int c, const char *codeSetName, void *word1);
void RTQ_CDECL _rtqCallUseProc(FileControlBlock *fcb, int zero, ProgramContext *ctx);
void RTQ_CDECL _rtqGenericClose(FileControlBlock *fcb, ProgramContext *ctx, int zero);

/* The handler's one export. */
typedef void(RTQ_CDECL *IoInitRoutine)(FileControlBlock *fcb, void *unused);

#ifdef __cplusplus
}
#endif

#endif
