/*
 * The host records of one file, laid out as a host lays them out: control
 * block, description, program records with a one-entry file table, a record
 * area of exactly maxRecordLength + 2 bytes (a heap block of its own, so a
 * write past it is caught) and a FILE STATUS item with guard bytes around
 * it; and the verbs as a host calls them through the routine slots. Header
 * only, with no test framework, for the tests and the fuzz targets alike.
 */
#ifndef RTQ_HOST_RECORDS_H
#define RTQ_HOST_RECORDS_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/rtq_records.h"

namespace testhost {

enum class Encoding { Ascii, Ebcdic, National };

class HostRecords {
public:
    HostRecords(const std::string &fileName, uint32_t maxLength, uint32_t minLength = 0)
        : name(fileName), recordArea(rtqRecordAreaSize(maxLength), '\x7F')
    {
        fd.fileAttributes = RTQ_ATTR_ACCEPTED;
        fd.maxRecordLength = maxLength;
        fd.minRecordLength = minLength;
        std::memset(item, 0xEE, sizeof item);
        itemBase = reinterpret_cast<char *>(item);
        fd.statusBase = &itemBase;
        fd.statusOffset = kItemOffset;
        info.fileTable = table;
        table[0] = &fd;
        ctx.programInfo = &info;
        fcb.fileDesc = &fd;
        fcb.fileName = name.c_str();
        fcb.recordArea = recordArea.data();
        fcb.advanceCount = 1;
    }
    HostRecords(const HostRecords &) = delete;
    HostRecords &operator=(const HostRecords &) = delete;

    FileControlBlock fcb{};
    FileDescription fd{};
    ProgramInfo info{};
    ProgramContext ctx{};
    FileDescription *table[2]{};
    std::string name;
    std::vector<char> recordArea;     // exactly max + 2 bytes
    unsigned char item[16]{};         // guard bytes around the 2 or 4 item bytes
    char *itemBase = nullptr;         // the cell statusBase points at

    static constexpr size_t kItemOffset = 4;

    void setEncoding(Encoding e)
    {
        fd.statusEncoding = e == Encoding::Ebcdic     ? RTQ_STATUS_EBCDIC
                            : e == Encoding::National ? RTQ_STATUS_NATIONAL
                                                      : 0;
    }
    void setNoStatusItem()
    {
        itemBase = nullptr;
        fd.statusOffset = 0;
    }
    void setOptional(bool on) { fd.declFlags = on ? RTQ_DECL_OPTIONAL : 0; }
    void setEbcdicData(bool on) { info.optionFlags = on ? RTQ_OPTION_EBCDIC_DATA : 0; }

    /* The verbs through the slots. A WRITE hands over the record's length,
     * and as much of it as the area holds. */
    void open(uint16_t mode)
    {
        fcb.requestMode = mode;
        fcb.openRoutine(&fcb, &ctx);
        fcb.openMode = mode;
    }
    void write(const std::string &record, uint8_t advanceFlags, uint32_t advanceCount)
    {
        std::memcpy(recordArea.data(), record.data(),
                    record.size() < recordArea.size() ? record.size() : recordArea.size());
        fcb.writeLength = static_cast<uint32_t>(record.size());
        fcb.advanceFlags = advanceFlags;
        fcb.advanceCount = advanceCount;
        fcb.writeRoutine(&fcb, &ctx);
    }
    void write(const std::string &record) { write(record, 0, fcb.advanceCount); }
    void writeLines(const std::string &record, uint32_t lines) { write(record, RTQ_ADVANCE_PHRASE, lines); }
    void writePage(const std::string &record)
    {
        write(record, RTQ_ADVANCE_PHRASE | RTQ_ADVANCE_PAGE, fcb.advanceCount);
    }
    void read() { fcb.readRoutine(&fcb, &ctx); }
    void close()
    {
        fcb.requestOptions = 0;
        fcb.closeRoutine(&fcb, &ctx);
    }
    void closeReelUnit()
    {
        fcb.requestOptions = RTQ_OPTION_REEL_OR_UNIT;
        fcb.closeRoutine(&fcb, &ctx);
    }

    /* The item's bytes as the program sees them (2 or 4 bytes). */
    std::string statusItem() const
    {
        const size_t n = (fd.statusEncoding & RTQ_STATUS_EBCDIC) ? 2 : (fd.statusEncoding & RTQ_STATUS_NATIONAL) ? 4 : 2;
        return std::string(reinterpret_cast<const char *>(item + kItemOffset), n);
    }
    /* The first readLength bytes (none when that is beyond the area). */
    std::string record() const
    {
        return std::string(recordArea.data(), fcb.readLength <= fd.maxRecordLength + 1 ? fcb.readLength : 0);
    }
};

} // namespace testhost

#endif
