/*
 * Reads a dBASE table with python3 and dbfread, one string per record, its chosen fields joined by
 * '|', trimmed and empty where null.
 */
#include "tests/maintenance/recordsfixture.h"

#include <cstdlib>
#include <sstream>

#include "tests/xbengine/commandoutput.h"

std::vector<String> RecordsOnDisk(const String& Path, const std::vector<String>& Fields)
{
    // The script travels in the environment, the file name and the fields as arguments.
    setenv("RECORDS_SCRIPT",
           "import sys, dbfread\n"
           "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
           "    print('|'.join(str(r[f] if r[f] is not None else '').strip() for f in sys.argv[2:]))\n",
           1);
    // The path follows the script in single quotes, then each field name as an unquoted argument.
    String command = "/usr/bin/python3 -c \"$RECORDS_SCRIPT\" '" + Path + "'";
    for (const String& field : Fields)
        command += " " + field;
    // Standard error is merged, so a python failure comes back as lines among the records.
    std::istringstream output(CommandOutput(command + " 2>&1"));
    std::vector<String> records;
    for (String line; std::getline(output, line);)
        records.push_back(line);
    return records;
}
