// The history's SQLite files under the tests' fault seam: a file layer over SQLite's own
// ("unix"), made SQLite's default file layer in the test program only, asks the seam
// before each open, read, write, sync, truncation, removal and look at a database, journal
// or write-ahead log file, and fails the operation as SQLite's own would on that errno.
// The program itself opens its history with SQLite's default layer and carries none of it.
#pragma once

namespace marfin::test {

// Makes the layer SQLite's default file layer, once per process: every connection opened
// after the call goes through it. Without a fault hook it changes nothing.
void UseSqliteFaultLayer();

}  // namespace marfin::test
