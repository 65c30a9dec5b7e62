# The outside libraries, found once and named by their imported targets. Their
# include directories are system includes, so their headers don't trip our
# warnings. tools/dev/setup.sh installs every one of them.
find_package(Threads REQUIRED)
find_package(Iconv REQUIRED)
find_package(ZLIB REQUIRED)  # CRC-32 of the commit log's frames.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Test)
find_package(SQLite3)
find_package(CLI11 CONFIG REQUIRED)  # The quil command's options.
