// Builds the delivered database file from the schema and row scripts. It never touches a
// file that already exists: that file holds a user's data.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

bool ReadAll(const char* path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool Exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "make_data: %s\n", error ? error : "unknown error");
    sqlite3_free(error);
    return false;
}

void MakeParents(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_data schema.sql rows.sql data.dat\n");
        return 2;
    }
    const std::string target = argv[3];
    struct stat st;
    if (stat(target.c_str(), &st) == 0)
        return 0;

    std::string schema, rows;
    if (!ReadAll(argv[1], schema) || !ReadAll(argv[2], rows)) {
        std::fprintf(stderr, "make_data: cannot read the scripts\n");
        return 1;
    }
    MakeParents(target);
    const std::string temp = target + ".part";
    std::remove(temp.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "make_data: cannot create %s\n", temp.c_str());
        sqlite3_close(db);
        return 1;
    }
    const bool ok = Exec(db, "PRAGMA page_size = 1024; PRAGMA encoding = 'UTF-8';")
        && Exec(db, "BEGIN;") && Exec(db, schema) && Exec(db, rows) && Exec(db, "COMMIT;");
    sqlite3_close(db);
    // Built under a temporary name and renamed, so an interrupted build leaves no half file.
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
