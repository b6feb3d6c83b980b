// The reads of the files a call has read so far, for its later
// preparations to replay (read_record.h); kept apart from the record itself
// so a caller holding the store needs nothing of the readers.
#ifndef BRENVIK_PREP_READ_RECORDS_H
#define BRENVIK_PREP_READ_RECORDS_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ReadRecord;

// The records of the files read so far, by a key naming the file and what
// its reading depended on; shared by preparations that may run side by side.
class ReadRecords {
public:
    ReadRecords();
    ~ReadRecords();
    // The finished record of `key`, or null when none is.
    const ReadRecord* find(const std::string& key) const;
    // A new record, to be filled by one reading of a file.
    ReadRecord* start();
    // Its reading went through: later preparations asking for `key` replay it.
    void finish(const std::string& key, const ReadRecord* record);

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<ReadRecord>> started_;  // a failed reading's too, until the end
    std::map<std::string, const ReadRecord*> finished_;
};

#endif
