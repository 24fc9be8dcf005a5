// Anchor of the resource library; the files themselves are listed in CMakeLists.txt.
