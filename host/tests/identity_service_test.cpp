// identity.fingerprint and identity.exists: hashes that match sha256sum's, the
// trailer /ID, one hashing per version of a file, and the granted scope.
#include "services/identity/identity_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <thread>

#include "services/identity/pdf_trailer_id.h"
#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::call;
using test::error_of;
using test::write_text;

// SHA-256 of "abc" and of nothing, from FIPS 180-2's examples.
constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

class IdentityServiceTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // Returns the full path, ready to hand to fingerprint(). Tests that need a file without a grant
  // call write_text themselves.
  std::string granted_file(const std::string& name, const std::string& bytes) {
    write_text(dir / name, bytes);
    granted.grant(at(name));
    return at(name);
  }
  // A null `known` is left out of the arguments altogether, so the service sees a request without
  // the key.
  Result<Json> fingerprint(const std::string& path, const Json& known = nullptr) {
    Json args{{"path", path}};
    if (!known.is_null()) args["known"] = known;
    return call(*service, "fingerprint", args);
  }

  // Order matters: the directory comes first because the members below take paths from it, and the
  // service last, so that it is destroyed before the objects `env` points to.
  test::TempDir dir;
  GrantedPaths granted{dir.path() / "config"};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  HostEnvironment env{&granted, &dialogs, &bulk, dir.path() / "config"};
  std::unique_ptr<Service> service = make_identity_service(env);
};

TEST_F(IdentityServiceTest, HashesTheWholeFileAsSha256) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* sha256;
  };
  for (const Case& c : {Case{"abc.png", "abc", kAbc}, Case{"empty.pdf", "", kEmpty}}) {
    auto print = fingerprint(granted_file(c.name, c.bytes));
    ASSERT_TRUE(print) << error_of(print);
    EXPECT_EQ(print.value()["sha256"], c.sha256) << c.name;
    EXPECT_EQ(print.value()["size"], c.bytes.size()) << c.name;
    // The key is absent, not empty, both for a file named as an image and for a PDF with no bytes
    // to hold an /ID.
    EXPECT_FALSE(print.value().contains("pdfId")) << c.name;
  }
}

TEST_F(IdentityServiceTest, LargeFileMatchesSha256sum) {
  // Several read pieces, and a last piece that is not full.
  std::string bytes;
  // 3 MiB and 12345 bytes make 3158073. The total is odd, so reading in pieces of any even size
  // leaves a partial last one. The product is taken before the shift: i = 1 gives 7919 >> 3 = 989,
  // stored as its low byte, 221.
  for (std::size_t i = 0; i < (3u << 20) + 12345; ++i) bytes.push_back(static_cast<char>(i * 7919 >> 3));
  const std::string path = granted_file("big.pdf", bytes);
  std::string command = "sha256sum '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  // Room for 64 hex digits and a terminator; the zeros put the terminator there, since fread adds
  // none.
  char line[65] = {};
  // sha256sum prints the file's name after the hash, so reading stops at 64 characters.
  ASSERT_EQ(std::fread(line, 1, 64, pipe), 64u);
  ::pclose(pipe);
  auto print = fingerprint(path);
  ASSERT_TRUE(print) << error_of(print);
  EXPECT_EQ(print.value()["sha256"], std::string(line));
}

TEST_F(IdentityServiceTest, ReadsTheLastTrailerIdOfAPdf) {
  const std::string pdf =
      "%PDF-1.7\n1 0 obj<<>>endobj\ntrailer<</Size 2/ID[<AA11><bb22>]>>\nstartxref\n0\n%%EOF\n"
      "trailer<</Size 2/Prev 0/ID [ <C0FFEE> <0D15EA5E> ]>>\n%%EOF\n";
  auto print = fingerprint(granted_file("updated.pdf", pdf));
  ASSERT_TRUE(print) << error_of(print);
  // The file is shaped like one with an appended update: the later trailer's pair is returned, not
  // AA11 and bb22, and its digits come back in lower case.
  EXPECT_EQ(print.value()["pdfId"], Json::array({"c0ffee", "0d15ea5e"}));
  // The same bytes under an image's name are no PDF: its /ID is not looked for.
  auto image = fingerprint(granted_file("not-a-pdf.png", "\x89PNG/ID[<AA><BB>]"));
  ASSERT_TRUE(image) << error_of(image);
  EXPECT_FALSE(image.value().contains("pdfId"));
}

TEST(PdfTrailerId, ToleratesWhatWritersAndDamageLeave) {
  struct Case {
    const char* tail;
    const char* permanent;  // nullptr: no /ID
  };
  // Just the first string is compared, but the second has to be there and closed: "/ID[<01>" and
  // "/ID[<01><02" both give no result.
  for (const Case& c : {
           Case{"/ID[<ab><cd>]", "ab"},
           Case{"/ID\n[\n<a b c>\n<cd>\n]", "abc0"},        // white space inside, odd digit count
           Case{"/IDTree 5 0 R /ID [<01><02>]", "01"},     // another name before it
           Case{"/ID[<01><02>] junk /ID[<03><04>]", "03"},  // the last one wins
           Case{"/ID[<03><04>] /ID[(lit)(eral)]", "03"},    // a later unreadable one is skipped
           Case{"/ID[<zz><04>]", nullptr},
           Case{"/ID[<01>", nullptr},
           Case{"/ID[<01><02", nullptr},
           Case{"/ID", nullptr},
           Case{"", nullptr},
       }) {
    auto id = find_pdf_trailer_id(c.tail);
    if (c.permanent == nullptr) {
      EXPECT_FALSE(id.has_value()) << c.tail;
    } else {
      ASSERT_TRUE(id.has_value()) << c.tail;
      EXPECT_EQ(id->permanent, c.permanent) << c.tail;
    }
  }
}

TEST_F(IdentityServiceTest, HashesEachVersionOnceAndTrustsAKnownPrintOfTheSameVersion) {
  const std::string path = granted_file("paper.pdf", "abc");
  auto first = fingerprint(path);
  ASSERT_TRUE(first) << error_of(first);

  // A stored print of this very version is answered as it is: nothing is read.
  Json known = first.value();
  // A hash the file cannot plausibly have, with size and time left as they were. Getting it back
  // shows that the known print was used and the file was not hashed.
  known["sha256"] = std::string(64, 'f');
  auto trusted = fingerprint(path, known);
  ASSERT_TRUE(trusted) << error_of(trusted);
  EXPECT_EQ(trusted.value()["sha256"], std::string(64, 'f'));

  // A new version (same size, new time) is hashed again, and a stale known print is ignored.
  write_text(dir / "paper.pdf", "xyz");
  // UTIME_OMIT leaves the access time alone; the second entry sets the modification time to
  // 2000000000 seconds and 5 nanoseconds. "xyz" is as long as "abc", so the time alone tells the
  // versions apart, and two quick writes might otherwise share one.
  struct timespec times[2] = {{0, UTIME_OMIT}, {2000000000, 5}};
  // Has to follow the write, which would set the time back to now.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  auto changed = fingerprint(path, known);
  ASSERT_TRUE(changed) << error_of(changed);
  EXPECT_NE(changed.value()["sha256"], first.value()["sha256"]);
  // The digits after the point are a plain count of nanoseconds without padding, so ".5" means
  // five of them and not half a second.
  EXPECT_EQ(changed.value()["modified"], "2000000000.5");
}

TEST_F(IdentityServiceTest, OnlyGrantedRegularFiles) {
  write_text(dir / "secret.pdf", "abc");
  fs::create_directory(dir / "folder");
  // The folder is granted, so its refusal below comes from its not being a regular file, while
  // secret.pdf is refused for want of a grant. Both give the same message.
  granted.grant(at("folder"));
  EXPECT_NE(error_of(fingerprint(at("secret.pdf"))).find("forbidden path"), std::string::npos);
  EXPECT_NE(error_of(fingerprint(at("folder"))).find("forbidden path"), std::string::npos);
  EXPECT_NE(error_of(call(*service, "fingerprint", Json::object())).find("path must be a string"),
            std::string::npos);
  EXPECT_NE(error_of(call(*service, "hash", {{"path", "x"}})).find("unknown operation"),
            std::string::npos);
}

TEST_F(IdentityServiceTest, ExistsAnswersPerPathForRegularFilesOnly) {
  // No grant is given here, and the file is still reported as existing: this operation answers for
  // paths outside the granted ones.
  write_text(dir / "here.pdf", "abc");
  fs::create_directory(dir / "folder");
  auto answer = call(*service, "exists",
                     {{"paths", {at("here.pdf"), at("gone.pdf"), at("folder"), ""}}});
  ASSERT_TRUE(answer) << error_of(answer);
  // Answers come in the order of the paths, and a folder or an empty path counts as false without
  // failing the whole call.
  EXPECT_EQ(answer.value()["exists"], Json::array({true, false, false, false}));

  // No list, a string in place of a list, a list holding a number, and a list of 1001 paths, which
  // is too long although each entry is a valid string.
  for (const Json& bad : {Json::object(), Json{{"paths", "x"}}, Json{{"paths", {1}}},
                          Json{{"paths", Json(std::vector<std::string>(1001, "a"))}}}) {
    EXPECT_NE(error_of(call(*service, "exists", bad)).find("invalid arguments"), std::string::npos)
        << bad.dump().substr(0, 80);
  }
}

}  // namespace
}  // namespace kest
