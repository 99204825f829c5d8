#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <variant>
#include <vector>

namespace converter {

// Every sentence the converter has to say, as a kind with its values; the words
// are made by a renderer (wording.h): English for the command line and the
// report, translated ones for the windows. The comment beside each kind is its
// English, %1, %2, ... its values in order, %n its count.
enum class Text {
    None, // nothing to say

    // Pieces that other texts are made of.
    Plain,         // %1
    Size,          // %1×%2 (a QSize value)
    JoinAnd,       // %1 and %2: the last two of a list
    JoinComma,     // %1, %2
    JoinSemicolon, // %1; %2
    TopFolder,     // its top folder
    SourcePicture, // bitmap 2's picture
    FieldFileName, // file name
    FieldWidth,    // width
    FieldHeight,   // height
    FieldSourceX,  // source x
    FieldSourceY,  // source y
    FieldDestinationX, // destination x
    FieldDestinationY, // destination y
    PictureOfSize, // %1 (%2): a picture and its size
    BitmapOfSize,  // bitmap %1 (%2)

    // What a command did.
    DoneLoaded,  // %1 (%2) loaded into bitmap %3
    DoneResized, // bitmap %1 is %2
    DonePainted, // %1 painted at %2,%3 of bitmap %4 from %5,%6 of %7
    DoneComment, // a comment

    // What a command could not do, or did in a way worth a word.
    UnclosedQuote,      // the double quote is never closed, so its field runs to the end of the file
    UnclosedQuoteLine,  // ..., swallowing line %1
    UnclosedQuoteLines, // ..., swallowing lines %1 to %2 (%n lines)
    SeveralSkins,       // the archive holds %n skins, in %1: files are taken from %2 alone
    Utf8Bom,            // the file begins with a UTF-8 byte-order mark: ...
    NotACommand,        // "%1" is not a command
    NotACommandCapitals, // "%1" is not a command: command letters are capitals (%2)
    NotACommandLeftOver, // "%1" is not a command: a value left over after the command before it
    BitmapNumberAbove2,  // bitmap number %1 is above 2: the message box "%2" was shown
    BitmapNumbersRefused, // bitmap numbers above 2 are refused: a run shows the message box "%1"
    FieldMissing,         // the %1 is missing: the import file ends first
    NoSuchBitmap,         // bitmap %1 does not exist (there are 0, 1 and 2)
    LeadsOutside,         // %1 leads out of the skin's folder: nothing is loaded from outside it
    StoredTimes,          // %1 is stored %n times: the last is used
    BothStandFor,         // %1 both stand for %2: %3 is used
    AllStandFor,          // %1 all stand for %2: %3 is used
    BothStandForLater,    // %1 both stand for %2: %3, the later in the archive, is used
    AllStandForLast,      // %1 all stand for %2: %3, the last in the archive, is used
    CannotBeRead,         // %1 cannot be read: %2
    NotInSkin,            // %1 is not in the skin
    NotAPicture,          // %1 is not a readable picture: %2
    PictureOverBudget,    // %1 is %2, %3 pixels, over the budget of %4 pixels (%5 MiB) of one bitmap
    PictureSideOutside,   // %1 is %2: a side outside 1 to %3
    TakenFromSubstitute,  // %1 taken from the skin's %2 (%3)
    TakenFromFallback,    // %1 taken from the fallback skin (%2)
    TakenFromFallbackFile, // %1 taken from the fallback skin's %2 (%3)
    SkinLacksIt,           // the skin lacks it
    OwnNotAPicture,        // the skin's own is not a readable picture: %1
    NotANumber,            // the %1 "%2" is not a number
    SizeOverBudget,        // the %1 %2 would make bitmap %3 %4, %5 pixels, over the budget ...
    NoMemoryForBitmap,     // no memory for bitmap %1 at %2
    SideOutside,           // the %1 %2 is outside 1 to %3
    NothingPaintedNoSource, // nothing painted: no picture has been loaded into bitmap 2
    NothingPaintedOutOfReach, // nothing painted: a number is beyond any bitmap's reach
    NothingPaintedEmpty,      // nothing painted: the rectangle is empty (%1)
    Clipping,                 // %1: the parts that lie outside (a list of Join::Semicolon)
    NothingPaintedClipping,   // nothing painted: %1
    RowLiesAbove,       // row %1 lies above %2
    RowsLieAbove,       // rows %1 to %2 lie above %3
    RowLiesBelow,       // row %1 lies below %2
    RowsLieBelow,       // rows %1 to %2 lie below %3
    ColumnLiesLeft,     // column %1 lies left of %2
    ColumnsLieLeft,     // columns %1 to %2 lie left of %3
    ColumnLiesRight,    // column %1 lies right of %2
    ColumnsLieRight,    // columns %1 to %2 lie right of %3
    CopiesFrom,          // copies from %1: %2
    HeldBefore,          // the picture bitmap 2 held before
    LoadedOnLine,        // %1, loaded on line %2
    LoadedEarlier,       // %1, loaded by an earlier run
    SourceFailedOnLine,  // the R of bitmap 2 on line %1 failed
    SourceFailed,        // an R of bitmap 2 failed
    CommentSwallowsLine, // the comment has no comma, so line %1 is thrown away with it: %2
    NothingLoaded,       // none of the files the import file names could be loaded (%1 tried)
    TemplateUnreadable,  // the template %1 beside it cannot be read: %2
    TemplateShort,       // the template %1 beside it has %n lines, so the skin files get no line %2 ...

    // How a run or a save went.
    Errors,              // %n errors
    Warnings,            // %n warnings
    Notes,               // %n notes
    AndMoreErrors,       // %1 (and %n more errors)
    AndMoreWarnings,     // %1 (and %n more warnings)
    ListedAndMore,       // %1 and %n more
    OneFileNotInSkin,    // the one file %1 names is not in %2
    NoFileInSkin,        // none of the %n files %1 names is in %2
    ImportFileUnreadable, // cannot read the import file %1
    ImportFileUnreadableBecause, // cannot read the import file %1: %2
    ImportFileTooLarge,   // the import file %1 is too large (%2)
    RecoveryCompleted,    // completed %n skins left by an interrupted run in %1
    RecoveryRolledBack,   // put back the previous files of %n skins left by an interrupted run in %1

    // Why a skin, a fallback or a destination cannot be used, or a save stopped.
    ArchiveUnreadable,        // cannot read the archive %1: %2
    FallbackUnusable,         // cannot use the fallback skin %1: %2
    FallbackHoldsNoMain,      // it holds no main.bmp, so it is no skin
    InFallback,               // %1 (in the fallback skin)
    InFallbackFile,           // %1 (in the fallback skin's %2)
    InSkinFile,               // %1 (in the skin's %2)
    TemplateUnusable,         // template missing or unreadable: %1
    TemplateUnusableBecause,  // template missing or unreadable: %1: %2
    SkinFileUnwritable,       // cannot write the skin file %1
    SkinFileUnwritableBecause, // cannot write the skin file %1: %2
    BitmapUnwritable,         // cannot write the bitmap %1
    BitmapUnwritableBecause,  // cannot write the bitmap %1: %2
    FilesUnplaceable,         // cannot place the files in %1: %2
    DestinationUnseen,        // the destination %1 cannot be looked at: %2
    DestinationNotAFolder,    // the destination %1 is not a folder
    DestinationUncreatable,   // cannot make the destination folder %1
    DestinationUncreatableBecause, // cannot make the destination folder %1: %2
    DestinationUnwritable,    // cannot write into the destination folder %1
    DestinationUnwritableBecause, // cannot write into the destination folder %1: %2

    // Not a text: how many there are. New texts go above it.
    Count,
};

struct Message;

// Messages shown one after another: "a, b and c", "a; b", "a, b".
struct MessageList
{
    enum class Join { And, Semicolon, Comma };
    Join join = Join::And;
    std::vector<Message> items;
};

// One value of a message: a number as the command line writes it, a text as it
// is (a file name, the system's words), a size, or messages of their own.
using MessageValue = std::variant<qint64, double, QString, QSize, MessageList>;

struct Message
{
    Text text = Text::None;
    std::vector<MessageValue> values; // %1, %2, ... in order
    int count = -1;                   // what %n stands for, in a text that counts
    bool isEmpty() const { return text == Text::None; }
};

inline Message message(Text text, std::initializer_list<MessageValue> values = {})
{
    return {text, std::vector<MessageValue>(values), -1};
}

// A text that counts something: `count` chooses its plural form.
inline Message countedMessage(Text text, int count, std::initializer_list<MessageValue> values = {})
{
    return {text, std::vector<MessageValue>(values), count};
}

// A message as a value of another.
inline MessageValue valueOf(Message message)
{
    return MessageList{MessageList::Join::And, {std::move(message)}};
}

// A text about something with the system's reason after it where there is one:
// `bare` of the subject alone, `reasoned` of the subject and the reason.
inline Message messageWithReason(Text bare, Text reasoned, const QString &subject, const QString &reason)
{
    return reason.isEmpty() ? message(bare, {subject}) : message(reasoned, {subject, reason});
}

// Messages as one value, joined as the list says.
inline MessageList listOf(MessageList::Join join, std::vector<Message> items)
{
    return {join, std::move(items)};
}

// Names as one value: "a, b and c".
MessageList namesOf(const QStringList &names);

} // namespace converter
