#pragma once
// The folders of this build, from one generated source (build/.../generated/test_paths.cpp):
// kept off the compile lines so that the test sources compile the same in every clone.

namespace ovik_test {

const char* source_dir();     // the source tree
const char* binary_dir();     // this build's folder
const char* test_data_dir();  // tests/data in the source tree
const char* cli_exe();        // the built ovik-cli

}  // namespace ovik_test
