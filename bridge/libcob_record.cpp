/*
 * Keeping libcob's record of a file in step (see libcob_record.h).
 *
 * libcob keeps the link from an FCD it made to its record to itself. Its
 * EXTFH finds the record by the FCD, and every verb it serves there notes
 * the record as the one last met (cob_error_file in libcob's globals). A
 * DELETE of a record is refused at once for a file that is not open I-O,
 * which a LINE SEQUENTIAL file never is in a cobc program: the refusal
 * touches neither the file nor anything libcob holds open for it, and
 * leaves the record noted. The FCD is restored whole afterwards.
 */
#include "bridge/libcob_record.h"

#include "bridge/standin.h"

namespace rtqbridge {

cob_file *libcobRecordOf(FCD3 *fcd)
{
    if (!(fcd->gcFlags & MF_CALLFH_GNUCOBOL) || fcd->fcdVer != FCD_VER_64Bit || !cob_is_initialized())
        return nullptr;
    cob_global *globals = cob_get_global_ptr();
    if (globals == nullptr)
        return nullptr;
    const FCD3 kept = *fcd;
    cob_file *const noted = globals->cob_error_file;
    globals->cob_error_file = nullptr;
    unsigned char op[2];
    STCOMPX2(OP_DELETE, op);
    (void)EXTFH(op, fcd);
    cob_file *record = globals->cob_error_file;
    globals->cob_error_file = noted;
    *fcd = kept;
    // The record found must be this FCD's: its record area and organization.
    if (record == nullptr || record->record == nullptr || record->record->data != fcd->recPtr ||
        record->organization != COB_ORG_LINE_SEQUENTIAL || record->open_mode == COB_OPEN_I_O)
        return nullptr;
    return record;
}

bool currentAssignment(const cob_file *record, std::string &name)
{
    const cob_field *item = record->assign;
    if (item == nullptr) {
        name = record->select_name != nullptr ? record->select_name : "";
        return true;
    }
    if (item->size != 0 && item->data == nullptr)
        return false;
    // Trailing spaces and NULs are no part of the name, as libcob reads it.
    std::size_t length = item->size;
    while (length > 0 && (item->data[length - 1] == ' ' || item->data[length - 1] == '\0'))
        --length;
    if (length > COB_FILE_MAX)
        length = COB_FILE_MAX;
    name.assign(reinterpret_cast<const char *>(item->data), length);
    return true;
}

void markOpened(cob_file *record, uintptr_t key, Released released)
{
    if (record == nullptr)
        return;
    if (isStandIn(static_cast<FILE *>(record->file)))
        dropStandIn(static_cast<FILE *>(record->file));
    else if (record->open_mode != COB_OPEN_CLOSED)
        return;
    // What libcob's own last open left is closed already (its SORT GIVING
    // closed it); libcob's close must not close it again.
    record->file = makeStandIn(key, released);
    record->fd = -1;
}

void markClosed(cob_file *record, bool locked, uintptr_t key, Released released)
{
    if (record == nullptr)
        return;
    if (isStandIn(static_cast<FILE *>(record->file)))
        dropStandIn(static_cast<FILE *>(record->file));
    record->file = locked ? makeStandIn(key, released) : nullptr;
    record->open_mode = locked ? COB_OPEN_LOCKED : COB_OPEN_CLOSED;
}

void markOpenRefused(FCD3 *fcd)
{
    // libcob takes the open mode from the FCD after OPEN once it has cleared
    // the FCD's not-open bit (it does so when the status before was 00 or
    // 05, whatever the OPEN answered): a mode that is none of the four
    // leaves its record as it was, closed.
    fcd->openMode = OPEN_NOT_OPEN | 0x7F;
}

}  // namespace rtqbridge
