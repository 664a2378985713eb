/*
 * Checks that named boxes of values can be saved to a data folder and read back, using real files
 * in a temporary directory. Many tests fill a box through one SaveStore, call save(), then build a
 * second SaveStore on the same folder to play the next launch, so that the values must come from
 * disk. The damaged-file tests work the other way round: they plant bytes in scores.json before
 * the box is first opened, then look at what the folder holds. The fixture supplies that folder
 * and the helpers that read, write and list its files.
 */
#include "platform/savebox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

namespace brimble::platform {

// Readable failures: a value prints as its kind and contents, not as raw bytes.
[[maybe_unused]] static void PrintTo(const Value& value, std::ostream* out) {
    // Text is the fallback branch, so a further kind of value needs its own test before the last
    // else or it would be read as text.
    if (value.isBool())
        *out << "bool " << (value.boolean() ? "true" : "false");
    else if (value.isNumber())
        *out << "number " << value.number();
    else
        *out << "text \"" << value.text() << '"';
}

namespace {

namespace fs = std::filesystem;

// Each test gets its own data folder, as every launch of the game would.
class SaveBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs running at the same time apart, and the test name
        // separates tests within one process.
        folder_ = fs::temp_directory_path() /
                  ("brimble-savebox-" + std::to_string(::getpid()) + "-" + info->name());
        // A run that died before TearDown may have left a folder of the same name, and its files
        // would break the checks on exact folder contents.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path file(const std::string& name) const { return folder_ / name; }

    // A set, because directory_iterator gives no promised order. Comparing the whole set also
    // makes a stray file fail a test.
    std::set<std::string> filesInFolder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The unnamed stream is closed at the end of the statement, so the bytes are in the file
    // before a store opens it. Binary mode keeps them unchanged.
    void writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }

    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string readFile(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

TEST_F(SaveBoxTest, KeepsEveryKindOfValueAcrossARelaunch) {
    // The numbers are picked to expose lossy storage: 0.1 + 0.2 is not the double nearest 0.3, so
    // rounding to a few digits would change it, and 1234567890123 does not fit in 32 bits.
    const std::map<std::string, Value> stored = {
        {"Coins", Value(150)},
        {"Fraction", Value(0.1 + 0.2)},
        {"BigScore", Value(1234567890123.0)},
        {"Zero", Value(0.0)},
        {"Sound", Value(true)},
        {"Vibrate", Value(false)},
        {"Name", Value("Zed")},
        {"Digits", Value("12")},  // a numeric text stays a text
        {"Blank", Value("")},
        {"Accents", Value("Zoë \"the\" 🏁")},
    };
    {
        // The first store goes out of scope before the second is made, so nothing held in memory
        // can supply the values.
        SaveStore store(folder_);
        SaveBox& box = store.open("scores");
        for (const auto& [key, value] : stored) box.set(key, value);
        ASSERT_TRUE(box.save());
    }
    SaveStore relaunched(folder_);
    EXPECT_EQ(relaunched.open("scores").values(), stored);
    EXPECT_TRUE(fs::exists(file("scores.json")));
}

TEST_F(SaveBoxTest, AMissingKeyHasNoValueUnlikeFalseZeroOrEmpty) {
    {
        SaveStore store(folder_);
        SaveBox& box = store.open("scores");
        box.set("Off", false);
        box.set("None", 0);
        box.set("Empty", "");
        ASSERT_TRUE(box.save());
    }
    SaveStore relaunched(folder_);
    SaveBox& box = relaunched.open("scores");
    EXPECT_FALSE(box.has("Missing"));
    EXPECT_EQ(box.get("Missing"), std::nullopt);
    for (const char* key : {"Off", "None", "Empty"}) {
        EXPECT_TRUE(box.has(key)) << key;
        // get() returns an optional, so a stored false, 0 or empty text arrives as a filled
        // optional. Code that tests the content instead of the optional would lose that
        // difference.
        EXPECT_NE(box.get(key), std::nullopt) << key;
    }
}

TEST_F(SaveBoxTest, StoringReplacesTheValueAtOnceAndTheReplacementIsWhatIsSaved) {
    SaveStore store(folder_);
    SaveBox& box = store.open("scores");
    box.set("Best", 42.5);
    EXPECT_EQ(box.get("Best"), Value(42.5));
    // The kind may change with the value: a number gives way to a text under the same key.
    box.set("Best", "--.-");
    EXPECT_EQ(box.get("Best"), Value("--.-"));
    box.set("Gone", true);
    box.erase("Gone");
    EXPECT_FALSE(box.has("Gone"));
    ASSERT_TRUE(box.save());

    // The first store is still alive here, so the file must be complete once save() has returned
    // and cannot depend on the store being destroyed.
    SaveStore relaunched(folder_);
    SaveBox& again = relaunched.open("scores");
    EXPECT_EQ(again.get("Best"), Value("--.-"));
    EXPECT_FALSE(again.has("Gone"));
}

TEST_F(SaveBoxTest, EveryOpenOfANameSeesTheSameBox) {
    SaveStore store(folder_);
    SaveBox& first = store.open("scores");
    first.set("Coins", 7);
    SaveBox& second = store.open("scores");
    // Addresses are compared because an equal copy would not do: a value set through one reference
    // must show through the other.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.get("Coins"), Value(7));

    SaveBox& other = store.open("online");
    EXPECT_NE(&other, &first);
    EXPECT_FALSE(other.has("Coins"));
    ASSERT_TRUE(other.save());
    // Coins was set in the scores box but never saved, and no scores.json appears, so setting a
    // value alone writes nothing.
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"online.json"});
}

TEST_F(SaveBoxTest, AnUnreadableFileIsKeptAsideAndTheBoxStartsEmpty) {
    // The binary entry passes its length of 8 because it begins with a zero byte; without the
    // length the string would end there and be empty.
    const std::string unreadable[] = {
        "{\"a\": tr",                            // torn mid-write
        "[1,2]",                                 // not an object
        std::string("\x00\xff\x13\x89junk", 8),  // binary junk
        "{\"a\": {\"b\": 1}}",                   // nested object value
        "{\"a\": [1]}",                          // list value
        "",                                      // empty file
    };
    for (const std::string& bytes : unreadable) {
        SCOPED_TRACE(bytes);
        // The previous pass left a rescued copy and a new scores.json, which would upset the count
        // of files below.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeFile("scores.json", bytes);

        SaveStore store(folder_);
        SaveBox& box = store.open("scores");
        EXPECT_TRUE(box.values().empty());

        std::set<std::string> files = filesInFolder();
        // Exactly one file means the damaged one was renamed rather than copied, and that opening
        // did not write a fresh scores.json.
        ASSERT_EQ(files.size(), 1u);
        const std::string aside = *files.begin();
        const std::string prefix = "scores.corrupt-";
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        ASSERT_EQ(aside.rfind(prefix, 0), 0u) << aside;
        const std::string stamp = aside.substr(prefix.size());
        EXPECT_FALSE(stamp.empty());
        EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << aside;
        EXPECT_EQ(readFile(file(aside)), bytes);

        // The game goes on from defaults and the rescued copy stays.
        box.set("Coins", 0);
        ASSERT_TRUE(box.save());
        EXPECT_EQ(filesInFolder(), (std::set<std::string>{aside, "scores.json"}));
    }
}

TEST_F(SaveBoxTest, TwoUnreadableFilesInOneSecondAreBothKept) {
    for (const char* bytes : {"{torn one", "{torn two"}) {
        writeFile("scores.json", bytes);
        SaveStore store(folder_);
        EXPECT_TRUE(store.open("scores").values().empty());
    }
    // Contents are compared, not names, so the test leaves open how a name clash is avoided and
    // only demands that neither text overwrites the other.
    std::set<std::string> kept;
    for (const std::string& f : filesInFolder()) kept.insert(readFile(file(f)));
    EXPECT_EQ(kept, (std::set<std::string>{"{torn one", "{torn two"}));
}

TEST_F(SaveBoxTest, SavingLeavesNoTempFileBehind) {
    SaveStore store(folder_);
    SaveBox& box = store.open("scores");
    box.set("Coins", 1);
    ASSERT_TRUE(box.save());
    // The second save meets an existing scores.json while the first had none, so both cases are
    // covered.
    box.set("Coins", 2);
    ASSERT_TRUE(box.save());
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"scores.json"});
}

TEST_F(SaveBoxTest, AnUnwritableFolderMakesSaveFailWithoutLosingTheValues) {
    // A plain file where the data folder should be refuses writes even to root.
    writeFile("blocker", "x");
    SaveStore store(file("blocker") / "data");
    // Opening must still give a usable box although its folder cannot be made; the failure shows
    // in the result of save().
    SaveBox& box = store.open("scores");
    box.set("Coins", 99);
    EXPECT_FALSE(box.save());
    EXPECT_EQ(box.get("Coins"), Value(99));
}

TEST_F(SaveBoxTest, ATextThatIsNotValidUtf8IsStillSaved) {
    SaveStore store(folder_);
    SaveBox& box = store.open("scores");
    // The bytes ff and fe occur nowhere in valid UTF-8.
    box.set("Name", std::string("ab\xff\xfe"));
    box.set("Coins", 5);
    ASSERT_TRUE(box.save());

    SaveStore relaunched(folder_);
    SaveBox& again = relaunched.open("scores");
    EXPECT_EQ(again.get("Coins"), Value(5));
    ASSERT_TRUE(again.has("Name"));
    // Only the valid start is compared, which leaves open what the two bad bytes turn into.
    EXPECT_EQ(again.get("Name")->text().substr(0, 2), "ab");
}

TEST_F(SaveBoxTest, ANumberThatJsonCannotHoldIsLeftOutAndTheRestOfTheBoxSurvives) {
    SaveStore store(folder_);
    SaveBox& box = store.open("scores");
    box.set("Best", std::numeric_limits<double>::infinity());
    box.set("Coins", 5);
    ASSERT_TRUE(box.save());

    SaveStore relaunched(folder_);
    SaveBox& again = relaunched.open("scores");
    EXPECT_EQ(again.get("Coins"), Value(5));
    EXPECT_FALSE(again.has("Best"));
    // A lone scores.json shows that the reload accepted the file; had infinity made it unreadable,
    // it would have been set aside under another name.
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"scores.json"});
}

}  // namespace
}  // namespace brimble::platform
