// A scratch folder per test under the prefix's temporary folder, and raw
// file helpers that bypass the library so tests check it from outside.
#ifndef TESTS_FOUNDATION_IOTESTSUPPORT_H
#define TESTS_FOUNDATION_IOTESTSUPPORT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

// Gives each test built on this fixture an empty folder of its own, present only while the test
// runs. SetUp composes the path in root, clears it and creates it; TearDown deletes it again. Path
// depends on root, so a derived fixture must run this SetUp before using it, while the static
// helpers take full paths and need no set-up.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // GetTempPathA returns a path ending in a backslash, so no separator is added. The process
        // id keeps simultaneous runs apart.
        root = std::string(temp) + "kwio_" + std::to_string(GetCurrentProcessId()) + "_" +
               info->test_suite_name() + "_" + info->name();
        // A run that was killed leaves its folder behind, and CreateDirectoryA fails on an
        // existing one.
        RemoveTree(root);
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr)) << root;
    }

    void TearDown() override { RemoveTree(root); }

    std::string Path(const std::string& name) const { return root + "\\" + name; }

    static void WriteRaw(const std::string& path, const std::string& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        size_t written = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        // Checked after fclose, so a short write does not leave the file open.
        ASSERT_EQ(written, bytes.size());
    }

    static std::string ReadRaw(const std::string& path)
    {
        std::string bytes;
        FILE* f = fopen(path.c_str(), "rb");
        if (!f)
            return "<missing>";
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, n);
        fclose(f);
        return bytes;
    }

    static void RemoveTree(const std::string& path)
    {
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // DeleteFileA refuses a read-only file, so the attribute is reset first.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
            return;
        }
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string name = entry.cFileName;
                // Following ".." would climb out and delete the parent's contents.
                if (name != "." && name != "..")
                    RemoveTree(path + "\\" + name);
            } while (FindNextFileA(search, &entry));
            // The search must be closed before RemoveDirectoryA, as its open handle can hold the
            // directory.
            FindClose(search);
        }
        RemoveDirectoryA(path.c_str());
    }

    std::string root;
};

#endif
