/*
 * Drives a small calculator object through GetIDsOfNames and Invoke to check late-bound calls. The
 * fixture is an interface derived from IDispatch, the class implementing it and a table tying
 * names and DISPIDs to member pointers; a helper passes Variants in and gathers status, result,
 * ExcepInfo and argument index. Other cases feed contradictory descriptions to the table
 * constructor, use an object without a table, and look at identity and the module's object count.
 * Error information sits in a per-thread slot until it is taken, replaced or cleared, so the order
 * of calls matters where it is checked.
 */
#include "platform/com/dispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/errors.h"

namespace {

using namespace platform::com;

// The signatures differ on purpose of coverage: values, in/out strings, an untyped Variant, an out
// parameter followed by further inputs, and interface pointers going both ways.
struct ICalc : IDispatch {
  static constexpr IID iid = makeGuid("{CBE8AB6B-E8DB-4D4A-A527-D73340A6D72E}");
  virtual HRESULT Add(int32_t a, int32_t b, int32_t* sum) = 0;
  virtual HRESULT Swap(std::string* a, std::string* b) = 0;
  virtual HRESULT Describe(double d, bool flag, const Variant& any, std::string* text) = 0;
  virtual HRESULT Pad(std::string_view text, std::string* out, int16_t width, uint8_t fill) = 0;
  virtual HRESULT get_Total(double* value) = 0;
  virtual HRESULT put_Total(double value) = 0;
  virtual HRESULT get_Child(ComPtr<ICalc>* value) = 0;
  virtual HRESULT put_Child(ICalc* value) = 0;
  virtual HRESULT Throw(const std::string& what) = 0;
  virtual HRESULT Progress(int32_t failWith, int32_t* done) = 0;
};

// Calc's base takes this function as a template argument, so it must be declared before the class;
// the body can follow once ICalc is complete.
const DispatchTable<ICalc>& calcTable();

class Calc final : public ComObject<Calc, DispatchImpl<ICalc, &calcTable>> {
 public:
  explicit Calc(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  // Runs when the last reference goes, which lets a test observe the object's lifetime. The flag
  // must outlive the object.
  ~Calc() override {
    if (destroyed_) *destroyed_ = true;
  }
  HRESULT Add(int32_t a, int32_t b, int32_t* sum) override {
    *sum = a + b;
    return S_OK;
  }
  HRESULT Swap(std::string* a, std::string* b) override {
    std::swap(*a, *b);
    return S_OK;
  }
  HRESULT Describe(double d, bool flag, const Variant& any, std::string* text) override {
    *text = std::to_string(d) + (flag ? " yes " : " no ") + any.debugText();
    return S_OK;
  }
  HRESULT Pad(std::string_view text, std::string* out, int16_t width, uint8_t fill) override {
    *out = std::string(text);
    // The comparison is signed, so a negative width appends nothing. It also guards the
    // subtraction, which is unsigned and would wrap for a width below the text's size. "ab" with
    // width 4 gets 2 fill characters.
    if (static_cast<int16_t>(out->size()) < width) out->append(width - out->size(), char(fill));
    return S_OK;
  }
  HRESULT get_Total(double* value) override {
    *value = total_;
    return S_OK;
  }
  HRESULT put_Total(double value) override {
    total_ = value;
    return S_OK;
  }
  HRESULT get_Child(ComPtr<ICalc>* value) override {
    *value = child_;
    return S_OK;
  }
  HRESULT put_Child(ICalc* value) override {
    // The ComPtr takes its own reference and releases the previous child; a null value just clears
    // the property.
    child_ = value;
    return S_OK;
  }
  HRESULT Throw(const std::string& what) override {
    // One text selects the exception that carries its own source; any other gives a plain standard
    // exception with only a message.
    if (what == "platform")
      throw platform::Error(5, "Calc source", "Invalid procedure call or argument");
    throw std::runtime_error(what);
  }
  // Stores the progress it made, then fails as asked (with error information for E_FAIL).
  HRESULT Progress(int32_t failWith, int32_t* done) override {
    *done = 3;
    // The count is already stored at this point, so a caller can see it despite the failure. Only
    // E_FAIL sets error information; other codes return bare.
    if (failWith == E_FAIL) return reportError(E_FAIL, "Calc.Progress", "stopped at 3", ICalc::iid);
    return failWith;
  }

 private:
  // Borrowed and may be null.
  bool* destroyed_;
  double total_ = 0;
  ComPtr<ICalc> child_;
};

// Each entry lists its parameters in the order of the member's signature. A property's get and put
// share one DISPID, and the flags passed to Invoke choose between them. Pad's defaults are width 6
// and character 46, a dot.
const DispatchTable<ICalc>& calcTable() {
  static const DispatchTable<ICalc> table{
      method("Add", 1, &ICalc::Add, {in("A"), in("B"), retVal("Sum")}),
      method("Swap", 2, &ICalc::Swap, {inOut("A"), inOut("B")}),
      method("Describe", 3, &ICalc::Describe, {in("D"), in("Flag"), in("Any"), retVal()}),
      method("Pad", 4, &ICalc::Pad,
             {in("Text"), out("Out"), optionalIn("Width", Variant(6)),
              optionalIn("Fill", Variant(46))}),
      propGet("Total", 5, &ICalc::get_Total),
      propPut("Total", 5, &ICalc::put_Total),
      propGet("Child", 6, &ICalc::get_Child),
      propPut("Child", 6, &ICalc::put_Child),
      method("Throw", 7, &ICalc::Throw, {in("What")}),
      method("Progress", 8, &ICalc::Progress, {in("FailWith"), out("Done")}),
  };
  // The static is built on the first call and stays, so the reference remains valid for later
  // callers.
  return table;
}

// Invoke with the arguments given; the result, the status and the argument in error.
struct Call {
  HRESULT hr;
  Variant result;
  ExcepInfo excep;
  // Starts at a value that is no index used here, so 99 afterwards means Invoke did not name an
  // argument.
  uint32_t argErr = 99;
};
// Arguments go in declaration order, first parameter at index 0. A retVal parameter is not among
// them; it arrives in `result`.
Call invoke(IDispatch& d, DISPID id, uint16_t flags, std::vector<Variant> args) {
  Call c;
  c.hr = d.Invoke(id, flags, args, &c.result, &c.excep, &c.argErr);
  return c;
}

TEST(Dispatch, FindsMembersByNameWithoutRegardToCase) {
  ComPtr<Calc> calc = makeObject<Calc>();
  DISPID id = 0;
  // The spellings vary in case, yet each must give the DISPID from the table; a property's name
  // has one id for both accessors.
  struct Case {
    const char* name;
    DISPID id;
  } cases[] = {{"Add", 1}, {"add", 1}, {"ADD", 1}, {"pAD", 4}, {"total", 5}, {"Child", 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(calc->GetIDsOfNames(c.name, &id), S_OK) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  EXPECT_EQ(calc->GetIDsOfNames("Subtract", &id), DISP_E_UNKNOWNNAME);
  // The loop left 6 in `id`, so this shows that a failed lookup overwrites it.
  EXPECT_EQ(id, DISPID_UNKNOWN);
  // A prefix of a known name is not a match.
  EXPECT_EQ(calc->GetIDsOfNames("Ad", &id), DISP_E_UNKNOWNNAME);
}

TEST(Dispatch, CallsMethodsWithConvertedArgumentsAndGivesTheResult) {
  ComPtr<Calc> calc = makeObject<Calc>();
  // The string converts to the int32_t that Add declares: 2 + 40 = 42.
  Call c = invoke(*calc, 1, DISPATCH_METHOD, {Variant(2), Variant("40")});
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.result, Variant(42));
  // VB's "x = obj.Add(...)" asks for a method or a property.
  c = invoke(*calc, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant(true), Variant(2.5)});
  EXPECT_EQ(c.result, Variant(1));  // -1 + 2 (2.5 rounds to even)
  // "1.5" becomes a double, which std::to_string prints with six decimals; -1 becomes true, hence
  // "yes"; the Variant parameter receives Null as it is.
  c = invoke(*calc, 3, DISPATCH_METHOD, {Variant("1.5"), Variant(-1), Variant::null()});
  EXPECT_EQ(c.result, Variant("1.500000 yes Null"));
  // A by-reference argument for an in parameter is read through.
  Variant two(2);
  c = invoke(*calc, 1, DISPATCH_METHOD, {Variant::byRef(&two), Variant::byRef(&two)});
  EXPECT_EQ(c.result, Variant(4));
}

TEST(Dispatch, WritesOutAndInOutArgumentsThroughTheirReferences) {
  ComPtr<Calc> calc = makeObject<Calc>();
  Variant a("left"), b(7);
  // Swap works on strings, so the 7 is converted before the call and both results are written back
  // as strings. That is why `a` ends as "7" and not as the number 7.
  Call c = invoke(*calc, 2, DISPATCH_METHOD, {Variant::byRef(&a), Variant::byRef(&b)});
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(a, Variant("7"));
  EXPECT_EQ(b, Variant("left"));
  // Swap has no retVal parameter, so the result is left empty.
  EXPECT_TRUE(c.result.isEmpty());

  // An out argument whose old value does not convert is simply replaced.
  Variant padded = Variant::null();
  // Null would not convert to a string, but an out argument's old value is not read. Width 4 adds
  // two characters of code 95, the underscore.
  c = invoke(*calc, 4, DISPATCH_METHOD,
             {Variant("ab"), Variant::byRef(&padded), Variant(4), Variant(95)});
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(padded, Variant("ab__"));
}

TEST(Dispatch, FillsLeftOutOptionalArgumentsWithTheirDefaults) {
  ComPtr<Calc> calc = makeObject<Calc>();
  Variant padded;
  // With both defaults "ab" grows to six characters; width 3 leaves room for one dot; the last row
  // replaces the dot too. All rows share `padded`, so each call must overwrite the text of the one
  // before.
  struct Case {
    std::vector<Variant> args;
    const char* text;
  } cases[] = {
      {{Variant("ab"), Variant::byRef(&padded)}, "ab...."},
      {{Variant("ab"), Variant::byRef(&padded), Variant(3)}, "ab."},
      {{Variant("ab"), Variant::byRef(&padded), Variant(3), Variant(int32_t{'-'})}, "ab-"},
  };
  for (auto& c : cases) {
    Call call = invoke(*calc, 4, DISPATCH_METHOD, c.args);
    EXPECT_EQ(call.hr, S_OK) << c.text;
    EXPECT_EQ(padded, Variant(c.text));
  }
}

TEST(Dispatch, RefusesWrongArgumentsWithoutCallingTheMember) {
  ComPtr<Calc> calc = makeObject<Calc>();
  Variant target("unchanged");
  // The argument index counts from 0, and a wrong count names no argument, leaving 99. The
  // overflow rows each just miss a type's range or exceed it clearly: 3e9 is above int32_t's
  // 2147483647, 40000 above int16_t's 32767, and 256 above uint8_t's 255.
  struct Case {
    DISPID id;
    std::vector<Variant> args;
    HRESULT hr;
    uint32_t argErr;
  } cases[] = {
      {1, {Variant(1)}, DISP_E_BADPARAMCOUNT, 99},
      {1, {Variant(1), Variant(2), Variant(3)}, DISP_E_BADPARAMCOUNT, 99},
      {4, {Variant("ab")}, DISP_E_BADPARAMCOUNT, 99},
      {1, {Variant("x"), Variant(1)}, DISP_E_TYPEMISMATCH, 0},
      {1, {Variant(1), Variant::null()}, DISP_E_TYPEMISMATCH, 1},
      {1, {Variant(1), Variant(3e9)}, DISP_E_OVERFLOW, 1},
      {4, {Variant("ab"), Variant::byRef(&target), Variant(40000)}, DISP_E_OVERFLOW, 2},
      {4, {Variant("ab"), Variant::byRef(&target), Variant(1), Variant(256)}, DISP_E_OVERFLOW, 3},
      // An out argument must be a reference; an in/out one must also convert.
      {4, {Variant("ab"), Variant("not a reference")}, DISP_E_TYPEMISMATCH, 1},
      {2, {Variant::byRef(&target), Variant(1)}, DISP_E_TYPEMISMATCH, 1},
  };
  // The rows share `target`, so checking it each time shows that a refused call wrote nothing,
  // even when an earlier argument was acceptable.
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "DISPID " << c.id << " with " << c.args.size() << " args");
    Call call = invoke(*calc, c.id, DISPATCH_METHOD, c.args);
    EXPECT_EQ(call.hr, c.hr);
    EXPECT_EQ(call.argErr, c.argErr);
    EXPECT_TRUE(call.result.isEmpty());
    EXPECT_EQ(target, Variant("unchanged"));
  }
  // The same Null that an out parameter accepts is refused for an in/out one, whose old value must
  // become a string first.
  Variant nullTarget = Variant::null();
  Call call =
      invoke(*calc, 2, DISPATCH_METHOD, {Variant::byRef(&target), Variant::byRef(&nullTarget)});
  EXPECT_EQ(call.hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(call.argErr, 1u);
}

TEST(Dispatch, ReadsAndWritesPropertiesAndKeepsKindsApart) {
  ComPtr<Calc> calc = makeObject<Calc>();
  // The new value is converted like any argument, here from text to double.
  EXPECT_EQ(invoke(*calc, 5, DISPATCH_PROPERTYPUT, {Variant("3.25")}).hr, S_OK);
  Call c = invoke(*calc, 5, DISPATCH_PROPERTYGET, {});
  EXPECT_EQ(c.hr, S_OK);
  EXPECT_EQ(c.result, Variant(3.25));
  // Both flags together still reach the getter, since the entry has to match only one of them.
  EXPECT_EQ(invoke(*calc, 5, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}).result, Variant(3.25));

  EXPECT_EQ(invoke(*calc, 5, DISPATCH_METHOD, {}).hr, DISP_E_MEMBERNOTFOUND);
  // Add needs two arguments and gets one, yet the answer is about the member: its kind is checked
  // before the count.
  EXPECT_EQ(invoke(*calc, 1, DISPATCH_PROPERTYPUT, {Variant(1)}).hr, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(*calc, 99, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}).hr,
            DISP_E_MEMBERNOTFOUND);
  // Here the setter is found, so the missing value is reported as a count error.
  EXPECT_EQ(invoke(*calc, 5, DISPATCH_PROPERTYPUT, {}).hr, DISP_E_BADPARAMCOUNT);
}

TEST(Dispatch, PassesObjectsAsInterfaces) {
  // Declared before `calc`, so it still exists if the child is released only when `calc` goes.
  bool childGone = false;
  ComPtr<Calc> calc = makeObject<Calc>();
  {
    // The inner scope drops the test's own references to the child, leaving only the one held by
    // the property.
    ComPtr<Calc> child = makeObject<Calc>(&childGone);
    // "Set calc.Child = child"
    EXPECT_EQ(invoke(*calc, 6, DISPATCH_PROPERTYPUTREF, {Variant(child)}).hr, S_OK);
    Call c = invoke(*calc, 6, DISPATCH_PROPERTYGET, {});
    EXPECT_EQ(c.hr, S_OK);
    ComPtr<IUnknown> got;
    EXPECT_EQ(c.result.toObject(got), S_OK);
    // Pointers to different interfaces of one object may differ, so the comparison goes through
    // the identity.
    EXPECT_EQ(identityOf(got.get()), identityOf(child.get()));
  }
  EXPECT_FALSE(childGone) << "the property holds a reference";
  // An object without the interface does not convert; Nothing clears the property.
  ComPtr<EventSink> stranger = makeObject<EventSink>(IDispatch::iid, nullptr);
  EXPECT_EQ(invoke(*calc, 6, DISPATCH_PROPERTYPUT, {Variant(stranger)}).hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(invoke(*calc, 6, DISPATCH_PROPERTYPUT, {Variant(3)}).hr, DISP_E_TYPEMISMATCH);
  // The two refused puts must not have replaced or released the current child.
  EXPECT_FALSE(childGone);
  // A null interface pointer does convert. put_Child receives null, and the child's last reference
  // goes away.
  EXPECT_EQ(invoke(*calc, 6, DISPATCH_PROPERTYPUT, {Variant(ComPtr<ICalc>())}).hr, S_OK);
  EXPECT_TRUE(childGone);
  EXPECT_EQ(invoke(*calc, 6, DISPATCH_PROPERTYGET, {}).result, Variant(ComPtr<ICalc>()));
}

TEST(Dispatch, ReportsAFailingMemberAsAnExceptionWithItsErrorInformation) {
  ComPtr<Calc> calc = makeObject<Calc>();
  Variant done(0);
  Call c = invoke(*calc, 8, DISPATCH_METHOD,
                  {Variant(static_cast<int32_t>(E_FAIL)), Variant::byRef(&done)});
  // The status only says that the member failed; the member's own code travels in scode.
  EXPECT_EQ(c.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(c.excep.scode, E_FAIL);
  EXPECT_EQ(c.excep.source, "Calc.Progress");
  EXPECT_EQ(c.excep.description, "stopped at 3");
  EXPECT_EQ(done, Variant(3)) << "what the member stored before failing stays";
  EXPECT_FALSE(GetErrorInfo()) << "the ExcepInfo took the error information";

  // Without error information: the failure's own text; stale information is not reused.
  SetErrorInfo(ErrorInfo{"old", "stale text", GUID_NULL});
  // Progress returns E_NOTIMPL without setting anything, so the record placed just before must not
  // be taken for its explanation.
  c = invoke(*calc, 8, DISPATCH_METHOD,
             {Variant(static_cast<int32_t>(E_NOTIMPL)), Variant::byRef(&done)});
  EXPECT_EQ(c.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(c.excep.scode, E_NOTIMPL);
  EXPECT_EQ(c.excep.description, "Not implemented");
  EXPECT_EQ(c.excep.source, "");

  // Without an ExcepInfo the error information stays on the thread for the caller.
  std::vector<Variant> args{Variant(static_cast<int32_t>(E_FAIL)), Variant::byRef(&done)};
  // The result, ExcepInfo and argument index pointers may all be null.
  EXPECT_EQ(calc->Invoke(8, DISPATCH_METHOD, args, nullptr, nullptr, nullptr), DISP_E_EXCEPTION);
  auto info = GetErrorInfo();
  // An assertion, because the next line dereferences the optional.
  ASSERT_TRUE(info);
  EXPECT_EQ(*info, (ErrorInfo{"Calc.Progress", "stopped at 3", ICalc::iid}));
  EXPECT_FALSE(GetErrorInfo()) << "taking it clears it";
}

TEST(Dispatch, KeepsExceptionsOfAMemberInsideTheObject) {
  ComPtr<Calc> calc = makeObject<Calc>();
  Call c = invoke(*calc, 7, DISPATCH_METHOD, {Variant("disk on fire")});
  EXPECT_EQ(c.hr, DISP_E_EXCEPTION);
  // A std::runtime_error carries no HRESULT, so scode repeats the general exception code.
  EXPECT_EQ(c.excep.scode, DISP_E_EXCEPTION);
  EXPECT_EQ(c.excep.description, "disk on fire");
  c = invoke(*calc, 7, DISPATCH_METHOD, {Variant("platform")});
  EXPECT_EQ(c.excep.description, "Invalid procedure call or argument");
  EXPECT_EQ(c.excep.source, "Calc source");
}

TEST(Dispatch, GuardTurnsExceptionsIntoErrorInformation) {
  // The lambda needs its explicit return type: a body that only throws would deduce void, which
  // guarded cannot return as an HRESULT.
  HRESULT hr = guarded("Keystrel.PINPad", ICalc::iid,
                       []() -> HRESULT { throw std::runtime_error("buffer too small"); });
  EXPECT_EQ(hr, DISP_E_EXCEPTION);
  // Reading the record also empties the slot, so the check after the next call proves that a body
  // which returns normally sets none. S_FALSE passes through unchanged.
  EXPECT_EQ(GetErrorInfo(), (ErrorInfo{"Keystrel.PINPad", "buffer too small", ICalc::iid}));
  EXPECT_EQ(guarded("x", ICalc::iid, [] { return S_FALSE; }), S_FALSE);
  EXPECT_FALSE(GetErrorInfo());
}

// No class implements this; the table needs only the member pointers. Get writes through a pointer
// and Set takes a value, so each can be described the wrong way round.
struct IBroken : IDispatch {
  static constexpr IID iid = makeGuid("{48D52C22-1E44-4AD5-B12B-91DB5C3EB570}");
  virtual HRESULT Get(int32_t* value) = 0;
  virtual HRESULT Set(int32_t value) = 0;
};

TEST(Dispatch, RefusesATableThatContradictsItsInterface) {
  using Table = DispatchTable<IBroken>;
  // The first four tables contradict a signature: a pointer described as input, a value described
  // as output, a parameter left undescribed, and a pointer described as optional input.
  EXPECT_THROW(Table({method("Get", 1, &IBroken::Get, {in("Value")})}), std::logic_error);
  EXPECT_THROW(Table({method("Set", 1, &IBroken::Set, {out("Value")})}), std::logic_error);
  EXPECT_THROW(Table({method("Get", 1, &IBroken::Get, {})}), std::logic_error);
  EXPECT_THROW(Table({method("Get", 1, &IBroken::Get, {optionalIn("Value", Variant(1))})}),
               std::logic_error);
  // Two different methods may not share a DISPID.
  EXPECT_THROW(Table({method("Get", 1, &IBroken::Get, {retVal()}),
                      method("Set", 1, &IBroken::Set, {in("Value")})}),
               std::logic_error);
  // Names are looked up without regard to case, so these two would be the same name.
  EXPECT_THROW(Table({method("Get", 1, &IBroken::Get, {retVal()}),
                      method("GET", 2, &IBroken::Set, {in("Value")})}),
               std::logic_error);
  EXPECT_THROW(Table({propGet("Value", 1, &IBroken::Get), propGet("Value", 1, &IBroken::Get)}),
               std::logic_error);
  // Sharing both name and DISPID is allowed for a get and a put, but not for two gets.
  EXPECT_NO_THROW(Table({propGet("Value", 1, &IBroken::Get), propPut("Value", 1, &IBroken::Set)}));
}

struct IPlain : IDispatch {
  static constexpr IID iid = makeGuid("{5B0F7C1E-2D8A-4E61-9C3B-7A4E2F9D1B60}");
  virtual HRESULT Ping(int32_t* answer) = 0;
};

// EarlyBoundOnly supplies the IDispatch members, so the class writes only Ping and needs no table.
class Plain final : public ComObject<Plain, EarlyBoundOnly<IPlain>> {
 public:
  HRESULT Ping(int32_t* answer) override {
    *answer = 7;
    return S_OK;
  }
};

TEST(Dispatch, AnEarlyBoundOnlyObjectKnowsNoNamesAndInvokesNothing) {
  ComPtr<Plain> plain = makeObject<Plain>();
  ComPtr<IDispatch> dispatch;
  // The object still answers for IDispatch; only the calls through it fail. The assertion protects
  // the dereferences below.
  ASSERT_EQ(plain->QueryInterface(IDispatch::iid, dispatch.putVoid()), S_OK);
  // Any value other than DISPID_UNKNOWN would do; it shows that the failed lookup writes the id.
  DISPID id = 12;
  EXPECT_EQ(dispatch->GetIDsOfNames("Ping", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  Variant result(5);
  EXPECT_EQ(dispatch->Invoke(1, DISPATCH_METHOD, {}, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  int32_t answer = 0;
  EXPECT_EQ(plain->Ping(&answer), S_OK);  // the early-bound call still works
  EXPECT_EQ(answer, 7);
}

TEST(ComObject, AnswersItsInterfacesWithOneIdentity) {
  ComPtr<Calc> calc = makeObject<Calc>();
  ComPtr<IUnknown> unk;
  ComPtr<IDispatch> disp;
  ComPtr<ICalc> icalc;
  EXPECT_EQ(calc.as(unk), S_OK);
  EXPECT_EQ(calc.as(disp), S_OK);
  EXPECT_EQ(calc.as(icalc), S_OK);
  // Whichever interface the question starts from, identityOf must lead to the same IUnknown
  // pointer.
  EXPECT_EQ(identityOf(disp.get()), unk);
  EXPECT_EQ(identityOf(icalc.get()), unk);
  EXPECT_EQ(static_cast<IDispatch*>(icalc.get()), disp.get())
      << "a dual interface is its IDispatch";

  // Starts as a non-null dummy that is never dereferenced, so the null afterwards must come from
  // the failed QueryInterface.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(calc->QueryInterface(IBroken::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(calc->QueryInterface(IUnknown::iid, nullptr), E_POINTER);
}

TEST(ComObject, CountsLiveObjectsForTheModule) {
  // Compared relative to this value, so objects alive before the test do not matter.
  long before = moduleCount();
  bool gone = false;
  {
    ComPtr<Calc> a = makeObject<Calc>(&gone);
    ComPtr<ICalc> b = a.as<ICalc>();
    // Two references to one object count once.
    EXPECT_EQ(moduleCount(), before + 1);
    EXPECT_EQ(moduleCanUnloadNow(), S_FALSE);
    // `b` still holds the object, so it is destroyed only at the end of the scope.
    a.reset();
    EXPECT_FALSE(gone);
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(moduleCount(), before);
}

}  // namespace
