/*
 * Tests the fixed node image and reinitNodes as seen through whole sweeps. Each sweep test uses a
 * message file with four node records and two messages, one of them killed, and checks the console
 * lines, the node records of the resulting files and which files exist afterwards. The write-fault
 * tests count the platform's write calls, so changing the order of writes in reinitNodes or in the
 * copy setup changes which record a fault hits.
 */
#include "purge/messages/node_reinit.h"

#include <gtest/gtest.h>

#include "purge/messages/sweep_fixture.h"

namespace purge {
namespace {

using Lines = std::vector<std::string>;

TEST(NodeImageTest, FixedImage) {
  const std::string image = nodeImage();
  ASSERT_EQ(image.size(), 128u);
  for (int position = 1; position <= 128; ++position) {
    char expected = ' ';
    // The eight zeros of " 0 0 0 0 0 0 0 0" fall on the odd positions 33 to 47, since the text
    // starts with a blank at position 32.
    if (position >= 33 && position <= 47 && position % 2 == 1) expected = '0';
    if (position == 52 || position == 54 || position == 56) expected = '0';
    if (position == 57) expected = 'I';
    if (position == 58) expected = '-';
    if (position == 59) expected = '1';
    EXPECT_EQ(image[static_cast<size_t>(position - 1)], expected) << "position " << position;
  }
}

class NodeReinitTest : public SweepTest {
 protected:
  void SetUp() override {
    SweepTest::SetUp();
    messages.nodes = 4;  // records 2 to 5; messages from record 6
    messages.addMessage(2);
    messages.killMessage(messages.addMessage(2));
  }
  void expectFreshNodes(const std::string& name) {
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(record(r, name), nodeImage()) << name << " record " << r;
  }
};

TEST_F(NodeReinitTest, CopyModeRebuiltFileCarriesTheFreshNodes) {
  Lines lines = sweep("IN LOG");
  // In copy mode the "Bldg new MSG file" line ends in a bare carriage return, so the heading
  // shares its line.
  EXPECT_EQ(head(lines, 7), (Lines{
                                "Bldg new MSG file\rNode Reinitialization Option Selected",
                                "Node Record 1 reinitialized",
                                "Node Record 2 reinitialized",
                                "Node Record 3 reinitialized",
                                "Node Record 4 reinitialized",
                                "",
                                "Msg #    1 Copied...",
                            }));
  expectFreshNodes("MSGS");
  // Both the rebuilt MSGS and the MSGS.OLD backup must carry the fresh images, not only the file
  // written first.
  expectFreshNodes("MSGS.OLD");
  EXPECT_EQ(record(6), messages.area[0]);
  // 5 * 128 skips the control record and the four node records; the message area of the backup is
  // unchanged.
  EXPECT_EQ(file("MSGS.OLD").substr(5 * 128), original.substr(5 * 128));
  EXPECT_EQ(log().find("Node"), std::string::npos);  // the console only
}

TEST_F(NodeReinitTest, PackInPlaceRewritesTheFileItself) {
  Lines lines = sweep("IN PIP");
  EXPECT_EQ(head(lines, 6),
            (Lines{"Node Reinitialization Option Selected", "Node Record 1 reinitialized",
                   "Node Record 2 reinitialized", "Node Record 3 reinitialized", "Node Record 4 reinitialized", ""}));
  expectFreshNodes("MSGS");
}

TEST_F(NodeReinitTest, NoNodeRecordsGiveOnlyTheTwoLines) {
  messages = TestMessageFile{};
  messages.nodes = 0;
  messages.addMessage(2);
  Lines lines = sweep("IN PIP");
  EXPECT_EQ(head(lines, 3), (Lines{"Node Reinitialization Option Selected", "", "Msg #    1 Retained..."}));
  // With no node records, firstMessageRecord is 2, so the loop and the sync are both skipped and
  // record 2 keeps its message.
  EXPECT_EQ(record(2), original.substr(128, 128));
}

TEST_F(NodeReinitTest, AbortLeavesTheNodesAlone) {
  Lines lines = sweep("IN ABORT");
  // ABORT stops before reinitNodes runs: no heading, and the file stays byte for byte the same.
  EXPECT_FALSE(contains(lines, "Node Reinitialization Option Selected"));
  EXPECT_EQ(file(), original);
}

TEST_F(NodeReinitTest, RefusedWriteIsReportedByTheDriverAndTheOthersGoOn) {
  // In pack-in-place mode each node record is one write, so the second write call is node record
  // 2.
  fake.fault(dos::FakeCall::write).failAt = 2;  // node record 2
  fake.fault(dos::FakeCall::write).error = dos::kPermissionDenied;
  Lines lines = sweep("IN PIP");
  EXPECT_EQ(head(lines, 8), (Lines{"Node Reinitialization Option Selected", "Node Record 1 reinitialized", "",
                                   "-- DOS Diskette is write protected --", "", "Node Record 3 reinitialized",
                                   "Node Record 4 reinitialized", ""}));
  // Record 3 of the file is node record 2; its failed write leaves the old bytes.
  EXPECT_EQ(record(3), original.substr(2 * 128, 128));
  EXPECT_EQ(record(4), nodeImage());
  EXPECT_EQ(lines.back(), "          ------------------------------------------------------------");  // usage text
}

TEST_F(NodeReinitTest, RefusedWriteToTheNewFileKeepsItFromBeingUsed) {
  fake.fault(dos::FakeCall::write).failAt =
      7;  // records 1-5 built, node 1 in the message file, then node 1 in the new file
  fake.fault(dos::FakeCall::write).error = dos::kPermissionDenied;
  Lines lines = sweep("IN");
  // The failed copy of node 1 into the new file also drops the "Node Record 1" line, although the
  // message file got its image.
  EXPECT_EQ(head(lines, 9), (Lines{"Bldg new MSG file\rNode Reinitialization Option Selected", "",
                                   "-- DOS Diskette is write protected --", "", "Node Record 2 reinitialized",
                                   "Node Record 3 reinitialized", "Node Record 4 reinitialized", "",
                                   "-- Purge not applied (new file error 70):  MSGS  left as it was --"}));
  EXPECT_FALSE(hasFile("MSGS.NEW"));
  // The purge is not applied, so the message area is untouched, yet the nodes of MSGS were still
  // rewritten.
  EXPECT_EQ(file().substr(5 * 128), original.substr(5 * 128));
  expectFreshNodes("MSGS");
}

}  // namespace
}  // namespace purge
