// Source and destination of the link channel in one process, on the virtual clock.
#include "DdeTestSupport.h"

#include "platform/App.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace ddetest;
using platform::Failure;
using platform::Loop;
using platform::dde::LinkSource;

namespace {

// Adds a helper that keeps the source on the heap, so a test can end it part way with reset() and
// watch how destinations react.
class DdeLinkTest : public DdeTest {
protected:
    // The defaults match the topic "Quarnel|orvaneLinkfrm" that a default MainForm asks for, so a
    // bare StartRelay(relay) is what a default destination links to.
    std::unique_ptr<LinkSource> StartRelay(RelayForm& relay,
                                           const std::string& application = "Quarnel",
                                           const std::string& topic = "orvaneLinkfrm") {
        return std::make_unique<LinkSource>(relay, application, topic);
    }
};

} // namespace

// With nothing listening, SetLinkMode(1) must throw rather than return; the test then checks that
// the mode fell back to 0 and that no Change ran.
TEST_F(DdeLinkTest, link_noSourceRunning_fails282AndStaysUnlinked) {
    MainForm main;
    try {
        main.lyricLink.SetLinkMode(1);
        FAIL() << "linked without a source";
    } catch (const Failure& e) {
        EXPECT_EQ(e.Number(), 282);
        EXPECT_STREQ(e.Description(), "No foreign application responded to a DDE initiate");
    }
    EXPECT_EQ(main.lyricLink.LinkMode(), 0);
    EXPECT_TRUE(main.received.empty());
}

// One refused link per case: the topic and item the destination asks for, and the Failure number
// that SetLinkMode(1) must throw.
struct WrongNameCase {
    const char* name;
    std::string topic;
    std::string item;
    int failure;
};

class DdeLinkWrongName : public DdeTest, public ::testing::WithParamInterface<WrongNameCase> {};

// The source does run, so the failure comes from its refusal of the name and not from an empty
// folder.
TEST_P(DdeLinkWrongName, link_nameTheSourceDoesNotServe_fails) {
    RelayForm relay;
    relay.lyricUrl.SetText("k3x -find");
    LinkSource source(relay, "Quarnel", "orvaneLinkfrm");
    MainForm main(GetParam().topic, GetParam().item);
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), GetParam().failure);
    EXPECT_EQ(main.lyricLink.LinkMode(), 0);
    EXPECT_EQ(main.lyricLink.Text(), "");
    // The refused conversation is not kept by the source.
    EXPECT_TRUE(Pump([&] { return source.LinkCount() == 0; }));
}

// The first four cases break the application or topic half of "application|topic", or the bar
// between them, and expect 282. The last two name an item the relay form has no box for, or no
// item at all, and expect 285. The lambda turns each case's name field into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdeLinkWrongName,
    ::testing::Values(WrongNameCase{"otherApplication", "Orvane|orvaneLinkfrm", "lyricUrl", 282},
                      WrongNameCase{"otherTopic", "Quarnel|orvaneFrm", "lyricUrl", 282},
                      WrongNameCase{"noBar", "Quarnel orvaneLinkfrm", "lyricUrl", 282},
                      WrongNameCase{"emptyTopic", "Quarnel|", "lyricUrl", 282},
                      WrongNameCase{"unknownItem", "Quarnel|orvaneLinkfrm", "lyricText", 285},
                      WrongNameCase{"emptyItem", "Quarnel|orvaneLinkfrm", "", 285}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct CaseNamesCase {
    const char* name;
    std::string sourceApplication;
    std::string sourceTopic;
    std::string linkTopic;
    std::string linkItem;
};

class DdeLinkCaseNames : public DdeTest, public ::testing::WithParamInterface<CaseNamesCase> {};

// Both of the relay's boxes get the same text, so every case expects one Change carrying "k3x
// -find", whichever box it links.
TEST_P(DdeLinkCaseNames, link_namesIgnoringCase_meetAndTextArrivesAtOnce) {
    RelayForm relay;
    relay.lyricUrl.SetText("k3x -find");
    relay.other.SetText("k3x -find");
    LinkSource source(relay, GetParam().sourceApplication, GetParam().sourceTopic);
    MainForm main(GetParam().linkTopic, GetParam().linkItem);
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.LinkMode(), 1);
    // No loop turn needed: the text is there when the link mode is set.
    EXPECT_EQ(main.lyricLink.Text(), "k3x -find");
    EXPECT_EQ(main.received, std::vector<std::string>{"k3x -find"});
}

// Each case differs from the source's names only in letter case. For example, source topic
// "orvaneLinkFrm" meets link topic "orvaneLinkfrm", and "Other" finds the box named "other".
INSTANTIATE_TEST_SUITE_P(
    Cases, DdeLinkCaseNames,
    ::testing::Values(CaseNamesCase{"relayFormAndMainWindow", "Quarnel", "orvaneLinkFrm",
                                    "Quarnel|orvaneLinkfrm", "lyricUrl"},
                      CaseNamesCase{"allUpperCase", "quarnel", "orvanelinkfrm",
                                    "QUARNEL|ORVANELINKFRM", "LYRICURL"},
                      CaseNamesCase{"otherItemOfTheForm", "Quarnel", "orvaneLinkfrm",
                                    "Quarnel|orvaneLinkfrm", "Other"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// An empty source text at link time delivers nothing, so Change never runs even though the link is
// up.
TEST_F(DdeLinkTest, sourceText_emptyAtLink_runsNoChange) {
    RelayForm relay;
    auto source = StartRelay(relay);
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.LinkMode(), 1);
    EXPECT_TRUE(main.received.empty());
}

// Changes made after the link come over the channel and need a loop turn to arrive.
TEST_F(DdeLinkTest, sourceTextChanges_destinationFollowsOnNextTurn) {
    RelayForm relay;
    auto source = StartRelay(relay);
    MainForm main;
    main.lyricLink.SetLinkMode(1);

    relay.lyricUrl.SetText("k3x -find");
    Loop().Advance(1);
    EXPECT_EQ(main.lyricLink.Text(), "k3x -find");

    // Between two turns only the latest text counts; an unchanged text is not sent again.
    relay.lyricUrl.SetText("a");
    // Both texts are set before any turn, so the first Advance sends only "b". The second Advance
    // finds nothing new, so received gains only one entry.
    relay.lyricUrl.SetText("b");
    Loop().Advance(1);
    Loop().Advance(1);
    EXPECT_EQ(main.received, (std::vector<std::string>{"k3x -find", "b"}));

    // A local change of the destination is not sent back, and is kept until the source changes.
    main.lyricLink.SetText("k3x");
    Loop().Advance(1);
    EXPECT_EQ(relay.lyricUrl.Text(), "b");
    // The destination keeps its own "k3x" because the relay's text has not changed since "b".
    EXPECT_EQ(main.lyricLink.Text(), "k3x");
}

// received is cleared after SetText("kill"), so any entry seen later would have come over the
// link.
TEST_F(DdeLinkTest, poke_setsSourceTextAndRunsItsChangeHandlerAtOnce) {
    RelayForm relay;
    auto source = StartRelay(relay);
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    main.lyricLink.SetText("kill");
    main.received.clear();

    // LinkPoke hands the destination's text to the source, which sets its box and runs its Change
    // before LinkPoke returns, with no loop turn.
    main.lyricLink.LinkPoke();
    EXPECT_EQ(relay.lyricUrl.Text(), "kill");
    EXPECT_EQ(relay.changes, std::vector<std::string>{"kill"});

    // The new text comes back over the link, but it is the box's own: no Change.
    Loop().Advance(1);
    EXPECT_TRUE(main.received.empty());
    EXPECT_EQ(main.lyricLink.LinkMode(), 1);
}

// The handler compares case-sensitively, so the poke of "Kill" returns normally. The poke of
// "kill" calls End, whose ProgramEnded must come back out of LinkPoke.
TEST_F(DdeLinkTest, poke_handlerEndsTheProgram_endReachesThePoker) {
    RelayForm relay;
    relay.onChange = [](const std::string& text) {
        if (text == "kill") {
            platform::End();
        }
    };
    auto source = StartRelay(relay);
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    main.lyricLink.SetText("Kill");
    EXPECT_NO_THROW(main.lyricLink.LinkPoke());
    main.lyricLink.SetText("kill");
    EXPECT_THROW(main.lyricLink.LinkPoke(), platform::ProgramEnded);
    // The source is not left half-served: it still answers.
    relay.lyricUrl.SetText("after");
    EXPECT_TRUE(Pump([&] { return main.lyricLink.Text() == "after"; }));
}

// When the source ends, the destination gets exactly one LinkClose and falls back to mode 0.
// Linking then fails with 282 and poking with 294. A new source of the same name links again
// without another LinkClose.
TEST_F(DdeLinkTest, sourceEnds_destinationSeesLinkCloseAndRelinksToNextSource) {
    RelayForm relay;
    auto source = StartRelay(relay);
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    source.reset();
    Loop().Advance(1);
    EXPECT_EQ(main.lyricLink.LinkMode(), 0);
    EXPECT_EQ(main.closes, 1);
    // The socket file name is the application and the topic, lower-cased and joined by a dot.
    EXPECT_FALSE(std::filesystem::exists(linkFolder / "quarnel.orvanelinkfrm"));
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.LinkPoke(); }), 294);

    RelayForm next;
    next.lyricUrl.SetText("m7q-find");
    auto nextSource = StartRelay(next);
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.Text(), "m7q-find");
    EXPECT_EQ(main.closes, 1);
}

// Setting mode 1 while already linked reopens the link. received shows the first delivery, the
// local "k3x", then the source text delivered again. The source ends up with one conversation, and
// no LinkClose runs.
TEST_F(DdeLinkTest, linkModeSetAgain_reopensAndDeliversTheSourceTextAgain) {
    RelayForm relay;
    relay.lyricUrl.SetText("k3x -find");
    auto source = StartRelay(relay);
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    main.lyricLink.SetText("k3x");
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.Text(), "k3x -find");
    EXPECT_EQ(main.received, (std::vector<std::string>{"k3x -find", "k3x", "k3x -find"}));
    // The source may briefly still hold the replaced conversation, so the test pumps until exactly
    // one is left.
    EXPECT_TRUE(Pump([&] { return source->LinkCount() == 1; }));
    EXPECT_EQ(main.closes, 0);
}

// Mode 0 is a close asked for by the destination: it fires no LinkClose, and later source changes
// are not delivered. The source's count is 0 after one turn.
TEST_F(DdeLinkTest, linkModeNone_closesWithoutLinkCloseEvent) {
    RelayForm relay;
    auto source = StartRelay(relay);
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    main.lyricLink.SetLinkMode(0);
    relay.lyricUrl.SetText("late");
    Loop().Advance(1);
    EXPECT_EQ(main.lyricLink.Text(), "");
    EXPECT_EQ(main.closes, 0);
    EXPECT_EQ(source->LinkCount(), 0u);
}

// Leaving the scope destroys the destination while its link is open.
TEST_F(DdeLinkTest, destinationDestroyed_sourceDropsTheConversation) {
    RelayForm relay;
    auto source = StartRelay(relay);
    {
        MainForm main;
        main.lyricLink.SetLinkMode(1);
        Loop().Advance(1);
        EXPECT_EQ(source->LinkCount(), 1u);
    }
    relay.lyricUrl.SetText("nobody");
    // The source must notice the vanished peer on its own and drop it, which may take several
    // turns.
    EXPECT_TRUE(Pump([&] { return source->LinkCount() == 0; }));
}

// Two destinations share one source. A poke from either one is spread to the others through the
// source, taking one loop turn.
TEST_F(DdeLinkTest, twoDestinations_bothFollowAndEitherMayPoke) {
    RelayForm relay;
    auto source = StartRelay(relay);
    MainForm first;
    MainForm second;
    first.lyricLink.SetLinkMode(1);
    second.lyricLink.SetLinkMode(1);
    second.lyricLink.SetText("from second");
    second.lyricLink.LinkPoke();
    Loop().Advance(1);
    EXPECT_EQ(first.lyricLink.Text(), "from second");
    // The relay's Change ran once, for the poke; neither SetLinkMode delivered anything, since the
    // relay's text was empty.
    EXPECT_EQ(relay.changes, std::vector<std::string>{"from second"});
}

// A second source whose names differ only in case takes the socket path for new links. Links
// already made to the first one stay with it.
TEST_F(DdeLinkTest, laterSourceOfSameName_takesNewLinks_earlierKeepsItsOwn) {
    RelayForm earlier;
    earlier.lyricUrl.SetText("first");
    auto first = StartRelay(earlier);
    MainForm onFirst;
    onFirst.lyricLink.SetLinkMode(1);

    RelayForm later;
    later.lyricUrl.SetText("second");
    auto second = StartRelay(later, "QUARNEL", "orvanelinkfrm");
    MainForm onSecond;
    onSecond.lyricLink.SetLinkMode(1);
    EXPECT_EQ(onSecond.lyricLink.Text(), "second");

    earlier.lyricUrl.SetText("first changed");
    Loop().Advance(1);
    EXPECT_EQ(onFirst.lyricLink.Text(), "first changed");

    // The earlier one ending leaves the later one's socket in place.
    first.reset();
    Loop().Advance(1);
    EXPECT_EQ(onFirst.lyricLink.LinkMode(), 0);
    EXPECT_EQ(onSecond.lyricLink.LinkMode(), 1);
    // Relinking now reaches the later source, since only its socket is left at the path.
    onFirst.lyricLink.SetLinkMode(1);
    EXPECT_EQ(onFirst.lyricLink.Text(), "second");
}

// The fd returned by RawListen is dropped at once, leaving a socket file that no one listens on.
// The link fails with 282, and then a real source must be able to start at that same path.
TEST_F(DdeLinkTest, staleSocketOfEndedSource_isRefusedThenTakenOver) {
    platform::dde::MakePrivateFolder(linkFolder);
    const auto path = linkFolder / "quarnel.orvanelinkfrm";
    RawListen(path); // closed at once: a socket file nobody listens on any more
    MainForm main;
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    RelayForm relay;
    relay.lyricUrl.SetText("fresh");
    auto source = StartRelay(relay);
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.Text(), "fresh");
}

// A plain file at the socket path makes the source's start throw, and the file's bytes are left as
// they were.
TEST_F(DdeLinkTest, fileInTheSocketsPlace_isNotRemoved) {
    platform::dde::MakePrivateFolder(linkFolder);
    testsupport::WriteBytes(linkFolder / "quarnel.orvanelinkfrm", "keep");
    RelayForm relay;
    EXPECT_THROW(StartRelay(relay), Failure);
    EXPECT_EQ(testsupport::ReadBytes(linkFolder / "quarnel.orvanelinkfrm"), "keep");
}

// With the folder at 0755, a running source is no longer linked to (282), and a new source refuses
// to start. The mode is set back to 0700 at the end.
TEST_F(DdeLinkTest, linkFolderOpenToOthers_sourceRefusedAndDestinationFails) {
    RelayForm relay;
    auto source = StartRelay(relay);
    ::chmod(linkFolder.c_str(), 0755);
    MainForm main;
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    RelayForm other;
    EXPECT_THROW(StartRelay(other, "Quarnel", "elsewhere"), Failure);
    ::chmod(linkFolder.c_str(), 0700);
}

// With the folder at 0750, every attempt fails with 282, but only one Critical box appears, titled
// with the program title. The OnShow hook tries again while the box is open, and that also shows
// no second box.
TEST_F(DdeLinkTest, linkFolderUnusable_destinationTellsOnceInCriticalBoxNamingIt) {
    platform::dde::MakePrivateFolder(linkFolder);
    ::chmod(linkFolder.c_str(), 0750);
    MainForm main;
    // A timer tries every tick, also while the box is open.
    dialogs.SetOnShow([&](const platform::MessageBoxRequest&) {
        EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    });
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    }
    ASSERT_EQ(dialogs.Count(), 1u);
    const auto& box = dialogs.Shown().front();
    EXPECT_EQ(box.icon, platform::MsgIcon::Critical);
    EXPECT_EQ(box.title, platform::ProgramTitle());
    // The reason text names the mode that was found and the one required, and the box text must
    // also contain the folder path.
    EXPECT_EQ(box.text, platform::dde::UnusableFolderMessage(
                            linkFolder, "other users may use it (its mode is 0750, not 0700)"));
    EXPECT_NE(box.text.find(linkFolder.string()), std::string::npos);

    // Set right, the folder is used again; a new fault is told again.
    ::chmod(linkFolder.c_str(), 0700);
    // Once the mode is 0700 the folder is used again, and the failure is just the missing source,
    // with no new box.
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282); // no source yet
    std::filesystem::remove(linkFolder);
    testsupport::WriteBytes(linkFolder, "");
    // A file in the folder's place is a new fault, so a second box appears, naming that fault.
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_NE(dialogs.Shown().back().text.find("it is a file, not a folder"), std::string::npos);
    dialogs.SetOnShow(nullptr);
}

// Nothing here creates the folder, and its absence fails the link with 282 but shows no box.
TEST_F(DdeLinkTest, linkFolderMissing_destinationFailsWithoutMessage) {
    MainForm main;
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    EXPECT_EQ(dialogs.Count(), 0u);
}

// Sources that take the connection but give no usable answer to the link request.
struct SilentSourceCase {
    const char* name;
    bool accepts;       // takes the connection in (else it stays in the listen queue)
    std::string answer; // sent after reading the request; empty: none
    bool ends;          // the source goes away after the request was sent
    bool waitedFor;     // the open stays pending for as long as the source holds its name
};

// Lets gtest print a case by its name instead of dumping its raw bytes.
void PrintTo(const SilentSourceCase& c, std::ostream* out) {
    *out << c.name;
}

class DdeLinkSilentSource : public DdeTest,
                            public ::testing::WithParamInterface<SilentSourceCase> {};

// A thread plays the fake source on a raw listener. When it accepts, it holds the connection until
// the test writes to the stop pipe, so the fake itself never closes it early.
TEST_P(DdeLinkSilentSource, link_noAnswer_waitsWhileSourceHoldsNameElseGivesUpAndRetries) {
    const auto& param = GetParam();
    platform::dde::MakePrivateFolder(linkFolder);
    const auto path = platform::dde::SocketPath("Quarnel", "orvaneLinkfrm");
    auto listener = RawListen(path);
    ASSERT_GE(listener.Get(), 0);
    // The pipe is the only way the test tells the fake thread to finish before join().
    int stopFds[2];
    ASSERT_EQ(::pipe(stopFds), 0);
    const platform::UniqueFd stopRead(stopFds[0]);
    const platform::UniqueFd stopWrite(stopFds[1]);
    std::thread fake([listener = listener.Get(), stop0 = stopRead.Get(), param] {
        if (!param.accepts) {
            return;
        }
        pollfd p{listener, POLLIN, 0};
        // The wait is capped at kHangMs, so the thread cannot block forever if the destination
        // never connects.
        if (::poll(&p, 1, kHangMs) != 1) {
            return;
        }
        const platform::UniqueFd c(::accept(listener, nullptr, nullptr));
        char request[64];
        (void)::recv(c.Get(), request, sizeof request, 0);
        if (!param.answer.empty()) {
            RawSend(c.Get(), param.answer);
        }
        pollfd q{stop0, POLLIN, 0};
        ::poll(&q, 1, kHangMs);
    });

    MainForm main;
    main.lyricLink.LinkTimeout = 10; // a second: the open waits longer all the same
    // Returns without waiting for the answer: a wait would end in a time-out failure.
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 0);
    EXPECT_EQ(main.lyricLink.LinkMode(), 1);
    if (param.ends) {
        listener.Reset(); // the request still waits in its queue; the socket file stays
    }
    RelayForm relay;
    relay.lyricUrl.SetText("k3x -find");
    std::unique_ptr<LinkSource> source;
    if (param.waitedFor) {
        // However long the source takes to answer, it may still offer a link.
        Loop().Advance(60 * platform::dde::kSourceCheckMs);
        EXPECT_EQ(main.lyricLink.LinkMode(), 1);
        // Another source takes the name over: the silent one is given up at the next look.
        source = std::make_unique<LinkSource>(relay, "Quarnel", "orvaneLinkfrm");
        Loop().Advance(platform::dde::kSourceCheckMs);
        EXPECT_EQ(main.lyricLink.LinkMode(), 0);
    } else {
        // When the source has ended or answered Nack, the open gives up by itself within the hang
        // limit.
        EXPECT_TRUE(Pump([&] { return main.lyricLink.LinkMode() == 0; }));
        source = std::make_unique<LinkSource>(relay, "Quarnel", "orvaneLinkfrm");
    }
    EXPECT_EQ(main.closes, 0); // never linked, so no LinkClose
    EXPECT_TRUE(main.received.empty());
    // The next open links the source that holds the name now.
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.Text(), "k3x -find");

    (void)::write(stopWrite.Get(), "x", 1);
    fake.join();
}

// Only the cases that leave the silent source holding its name are waited for. The one that ends
// closes its listener, and the one that refuses answers with a Nack for "lyricUrl".
INSTANTIATE_TEST_SUITE_P(
    Cases, DdeLinkSilentSource,
    ::testing::Values(SilentSourceCase{"neverAccepts", false, "", false, true},
                      SilentSourceCase{"acceptsButNeverAnswers", true, "", false, true},
                      SilentSourceCase{"endsWithoutAnswer", false, "", true, false},
                      SilentSourceCase{"refusesTheItem", true,
                                       platform::dde::EncodeFrame({platform::dde::MessageType::Nack,
                                                                   "lyricUrl", ""}),
                                       false, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });
