/*
 * Runs JavaScript in a SpiderMonkey context and lets scripts call native handlers. Code enters
 * through the execute and call methods, which go through enterScript and must end in finishEntry,
 * where errors are logged and, at the outermost level, queued promise jobs run. A script's call of
 * a native arrives in dispatchNative, which points CurrentCall at the call's frame; the handler
 * reads its arguments and sets its result through that frame. Outside a native there are no
 * arguments and results are ignored. The context stays with the thread that made it.
 */
#include "scripting/CSpidermonkeyScriptEngine.h"

#include "engine/CVindelSceneContext.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>
#include <pthread.h>

#include <jsapi.h>
#include <jsfriendapi.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Promise.h>
#include <js/Initialization.h>
#include <js/Exception.h>
#include <js/SourceText.h>
#include <js/ValueArray.h>
#include <js/Warnings.h>

#include <irrlicht.h>

#include "platform/IOrvSoundEngine.h"
#include "scripting/CScriptArgumentLists.h"
#include "scripting/CScriptArgumentValues.h"
#include "scripting/ScriptFunctions.h"
#include "scripting/ScriptPreludes.h"
#include "scripting/ScriptValueConversion.h"
#include "scripting/SpidermonkeyProcess.h"

// GCC 12 takes SpiderMonkey's rooting, a stack object linked into the context while it is in
// scope, for a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

using namespace irr;

//! What SpiderMonkey must trace: the global object and the function object of every native.
struct SSpidermonkeyRoots
{
	explicit SSpidermonkeyRoots(JSContext* context) : Global(context) {}

	// A persistent root registers itself with the context and may live on the heap, unlike the
	// stack-bound roots used inside the methods.
	JS::PersistentRootedObject Global;
	// Runs parallel to NativeHandlers: entry n is the function object of handler n. The roots sit
	// behind pointers, so they stay in place when the vector grows.
	std::vector<std::unique_ptr<JS::PersistentRootedObject>> NativeFunctions;
	//! Promises rejected without a handler so far, reported once the queued jobs have run.
	std::vector<std::unique_ptr<JS::PersistentRootedObject>> UnhandledRejections;
	// The realm that was current before the global object's own was entered; LeaveRealm needs it
	// back at the end.
	JS::Realm* PreviousRealm = nullptr;
	// Pinned names, looked up without atomising on every call.
	jsid X = JS::PropertyKey::Void();
	jsid Y = JS::PropertyKey::Void();
	jsid Z = JS::PropertyKey::Void();
	jsid Vector3d = JS::PropertyKey::Void();
};

namespace
{
const JSClass GlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                             nullptr};

//! Reserved slot of a native's function object holding its index in the handler table.
const size_t NATIVE_INDEX_SLOT = 0;
//! The collection threshold of the old engine, kept as the heap size at which collection starts.
const u32 GC_ALLOCATION_THRESHOLD_MB = 8;
const size_t MAX_STACK_QUOTA = 1024 * 1024;
const size_t STACK_SAFETY_MARGIN = 128 * 1024;
const u32 MAX_LOG_LINE = 2048;

//! The engine of this thread's context (a thread holds at most one), found by natives without a
//! call into SpiderMonkey.
thread_local CSpidermonkeyScriptEngine* ThreadEngine = nullptr;

//! Native stack the scripts may use: a megabyte, or less on a thread with a smaller stack.
size_t chooseStackQuota()
{
	pthread_attr_t attributes;
	size_t stackSize = 0;
	// If the query fails, stackSize stays 0 and the full megabyte is used.
	if (pthread_getattr_np(pthread_self(), &attributes) == 0)
	{
		pthread_attr_getstacksize(&attributes, &stackSize);
		pthread_attr_destroy(&attributes);
	}
	// The full quota needs a stack of at least 1152 KB, so that 128 KB remain for native code
	// beyond the script's share.
	if (stackSize == 0 || stackSize >= MAX_STACK_QUOTA + STACK_SAFETY_MARGIN)
		return MAX_STACK_QUOTA;
	// A stack of 512 KB gives scripts 384 KB. At 256 KB or less the half is taken instead, so 200
	// KB gives 100 KB; subtracting the margin from a stack smaller than it would wrap to a huge
	// quota.
	return stackSize > 2 * STACK_SAFETY_MARGIN ? stackSize - STACK_SAFETY_MARGIN : stackSize / 2;
}

bool pinName(JSContext* context, const c8* name, jsid& id)
{
	JSString* atom = JS_AtomizeAndPinString(context, name);
	if (!atom)
		return false;
	// A pinned atom is never collected, so the id can stay in a plain field that nothing traces.
	id = JS::PropertyKey::fromPinnedString(atom);
	return true;
}
} // namespace

CSpidermonkeyScriptEngine::CSpidermonkeyScriptEngine(IrrlichtDevice* device, IOrvSoundEngine* soundEngine,
                                                     bool registerNatives, bool printResults)
    : Device(device), FileSystem(device ? device->getFileSystem() : nullptr),
      VideoDriver(device ? device->getVideoDriver() : nullptr), SceneManagerOverride(nullptr),
      SoundEngine(soundEngine), PrintResults(printResults), InstanceCounter(-1), HoldsSpidermonkey(false),
      Context(nullptr), Roots(nullptr), ArgumentLists(new CScriptArgumentLists(FileSystem, VideoDriver)),
      CurrentCall(nullptr), EntryDepth(0)
{
	// Of the two objects passed in, only the sound engine is grabbed. The device is borrowed and
	// must outlive this engine.
	if (SoundEngine)
		SoundEngine->grab();
	if (!createContext())
	{
		if (Device)
			Device->getLogger()->log(
			    "Could not start the JavaScript engine.",
			    "SpiderMonkey did not initialise, or another script engine runs in this thread", ELL_ERROR);
		// The object stays usable as an empty shell: with Context null, running code and
		// registering functions return false.
		return;
	}
	if (registerNatives)
	{
		// Runs before the natives are registered, so the prelude cannot call one of them.
		executeCode(VECTOR3D_PRELUDE, "orvVector3d");
		registerEngineFunctions();
	}
}

CSpidermonkeyScriptEngine::~CSpidermonkeyScriptEngine()
{
	if (SceneManagerOverride)
		SceneManagerOverride->drop();
	if (SoundEngine)
		SoundEngine->drop();
	if (Context)
	{
		// The realm has been entered since createGlobalObject. It is left first, because this
		// reads PreviousRealm from the roots deleted next.
		JS::LeaveRealm(Context, Roots->PreviousRealm);
		// Roots must be gone before the context that traces them.
		delete Roots;
		Roots = nullptr;
		JS_DestroyContext(Context);
		Context = nullptr;
	}
	// An engine that failed to start because another one runs in this thread must not wipe out the
	// other's entry.
	if (ThreadEngine == this)
		ThreadEngine = nullptr;
	// Comes after the context is destroyed, and only if the hold was obtained, so that acquiring
	// and releasing stay paired.
	if (HoldsSpidermonkey)
		releaseSpidermonkeyContext();
	delete ArgumentLists;
}

// ---------------------------------------------------------------- set-up

bool CSpidermonkeyScriptEngine::createContext()
{
	if (!acquireSpidermonkeyContext())
		return false;
	// Recorded at once, so the destructor gives the hold back even when a later step fails.
	HoldsSpidermonkey = true;
	// The byte limit of a context is a hard heap limit: the default leaves the heap uncapped, and
	// the old threshold only decides when collection starts.
	JSContext* context = JS_NewContext(JS::DefaultHeapMaxBytes);
	if (!context)
		return false;
	// Promise jobs queue inside SpiderMonkey; the queue must exist before the self-hosted code.
	const bool queued = js::UseInternalJobQueues(context);
	JS_SetGCParameter(context, JSGC_ALLOCATION_THRESHOLD, GC_ALLOCATION_THRESHOLD_MB);
	JS_SetNativeStackQuota(context, chooseStackQuota());
	// The queue's result is tested only here, so both failures share one clean-up.
	if (!queued || !JS::InitSelfHostedCode(context))
	{
		JS_DestroyContext(context);
		return false;
	}
	// Two ways lead from a callback to its engine: the context's private pointer, which
	// reportWarning uses, and ThreadEngine, which dispatchNative tries first.
	JS_SetContextPrivate(context, this);
	ThreadEngine = this;
	JS::SetWarningReporter(context, &reportWarning);
	JS::SetPromiseRejectionTrackerCallback(context, &trackRejection, this);
	Context = context;
	// Must exist before any script runs, because trackRejection and dispatchNative use Roots
	// without testing it.
	Roots = new SSpidermonkeyRoots(Context);
	if (createGlobalObject())
		return true;
	// createGlobalObject has already left the realm if it entered one, so only the roots and then
	// the context remain to be freed.
	delete Roots;
	Roots = nullptr;
	JS_DestroyContext(Context);
	Context = nullptr;
	return false;
}

bool CSpidermonkeyScriptEngine::createGlobalObject()
{
	JS::RealmOptions options;
	Roots->Global = JS_NewGlobalObject(Context, &GlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
	if (!Roots->Global)
		return false;
	// The realm stays entered for the life of the context, which is why the methods that run code
	// or make objects do not enter one themselves.
	Roots->PreviousRealm = JS::EnterRealm(Context, Roots->Global);
	if (JS::InitRealmStandardClasses(Context) && pinName(Context, "x", Roots->X) &&
	    pinName(Context, "y", Roots->Y) && pinName(Context, "z", Roots->Z) &&
	    pinName(Context, "vector3d", Roots->Vector3d))
		return true;
	// The caller destroys the context after a failure, so the realm may not stay entered.
	JS::LeaveRealm(Context, Roots->PreviousRealm);
	return false;
}

void CSpidermonkeyScriptEngine::registerEngineFunctions()
{
	registerSystemScriptFunctions(this);
	registerSceneNodeScriptFunctions(this);
	registerMeshScriptFunctions(this);
	registerMaterialScriptFunctions(this);
}

JSObject* CSpidermonkeyScriptEngine::getGlobalObject() const
{
	return Roots ? Roots->Global.get() : nullptr;
}

void CSpidermonkeyScriptEngine::setSceneManager(scene::ISceneManager* sceneManager)
{
	// Passing the current override again changes nothing. Null removes it, and getSceneManager
	// then falls back to the device's own.
	if (sceneManager == SceneManagerOverride)
		return;
	// Grabbed before the old one is dropped, so the new manager survives even if the old one held
	// the only other reference to it.
	if (sceneManager)
		sceneManager->grab();
	if (SceneManagerOverride)
		SceneManagerOverride->drop();
	SceneManagerOverride = sceneManager;
}

scene::ISceneManager* CSpidermonkeyScriptEngine::getSceneManager()
{
	if (SceneManagerOverride)
		return SceneManagerOverride;
	return Device ? Device->getSceneManager() : nullptr;
}

// ---------------------------------------------------------------- running code

bool CSpidermonkeyScriptEngine::executeCode(const c8* code, const c8* fileName)
{
	if (!Context || !code)
		return false;
	return evaluate(code, strlen(code), fileName ? fileName : "script");
}

bool CSpidermonkeyScriptEngine::evaluate(const c8* code, std::size_t length, const c8* fileName)
{
	std::u16string chars;
	inflateBytes(code, length, chars);
	JS::SourceText<char16_t> source;
	// From here on every way out goes through finishEntry. A plain return would leave EntryDepth
	// raised, and it would never reach zero again to let promise jobs run.
	enterScript();
	// Borrowed means that the source only points into chars, which must stay alive and unchanged
	// until the evaluation ends.
	if (!source.init(Context, chars.data(), chars.size(), JS::SourceOwnership::Borrowed))
		return finishEntry(false);
	JS::CompileOptions options(Context);
	options.setFileAndLine(fileName, 1);
	JS::RootedValue result(Context);
	// The value of the script is discarded; true only says that it ended without an uncaught
	// exception.
	return finishEntry(JS::Evaluate(Context, options, source, &result));
}

bool CSpidermonkeyScriptEngine::executeFile(io::IReadFile* file)
{
	if (!Context || !file)
		return false;
	const long size = file->getSize();
	// An empty file, or one that reports a negative size, becomes an empty script and not a read
	// error.
	std::string code(size_t(size > 0 ? size : 0), '\0');
	const s32 got = code.empty() ? 0 : file->read(&code[0], u32(code.size()));
	// A short read counts as a failure, so a script cut off in the middle is not run.
	if (got < 0 || size_t(got) < code.size())
	{
		if (Device)
			Device->getLogger()->log("Could not read script file", file->getFileName().c_str(), ELL_ERROR);
		return false;
	}
	// The text ends at its first zero, as a C string would.
	return evaluate(code.c_str(), strlen(code.c_str()), file->getFileName().c_str());
}

bool CSpidermonkeyScriptEngine::executeFile(const c8* path)
{
	if (!Context || !FileSystem || !path)
		return false;
	io::IReadFile* file = FileSystem->createAndOpenFile(path);
	if (!file)
	{
		// FileSystem comes from the device, so there is a device whenever this line is reached.
		Device->getLogger()->log("Could not open script file", path, ELL_ERROR);
		return false;
	}
	const bool ran = executeFile(file);
	file->drop();
	return ran;
}

bool CSpidermonkeyScriptEngine::callFunction(const c8* name)
{
	return callGlobalFunction(name, nullptr, 0);
}

bool CSpidermonkeyScriptEngine::callFunction(const c8* name, s32 value)
{
	const JS::Value argument = JS::Int32Value(value);
	return callGlobalFunction(name, &argument, 1);
}

bool CSpidermonkeyScriptEngine::callFunction(const c8* name, const c8* text)
{
	if (!Context || !text)
		return false;
	// Rooting the array keeps the new string alive, and its pointer up to date, while the function
	// is looked up and called.
	JS::RootedValueArray<1> arguments(Context);
	JSString* string = newStringFromBytes(Context, text, strlen(text));
	if (!string)
		return false;
	arguments[0].setString(string);
	return callGlobalFunction(name, arguments.begin(), 1);
}

bool CSpidermonkeyScriptEngine::callFunction(const c8* name, s32 value, const c8* data, s32 length)
{
	if (!Context)
		return false;
	JS::RootedValueArray<2> arguments(Context);
	// The length is explicit, so the data may contain zero bytes; a negative length counts as
	// empty.
	JSString* string = newStringFromBytes(Context, data, length > 0 ? size_t(length) : 0);
	if (!string)
		return false;
	arguments[0].setInt32(value);
	arguments[1].setString(string);
	return callGlobalFunction(name, arguments.begin(), 2);
}

bool CSpidermonkeyScriptEngine::callGlobalFunction(const c8* name, const JS::Value* arguments,
                                                   std::size_t count)
{
	if (!Context || !name)
		return false;
	// The values are rooted by the caller (or are plain integers, which the collector never moves).
	const JS::HandleValueArray argumentArray =
	    JS::HandleValueArray::fromMarkedLocation(count, count ? arguments : nullptr);
	JS::RootedValue result(Context);
	enterScript();
	// The name is looked up in the global object at each call. If it holds no function there, the
	// call raises a TypeError, which finishEntry logs like any other script error.
	return finishEntry(JS_CallFunctionName(Context, Roots->Global, name, argumentArray, &result));
}

bool CSpidermonkeyScriptEngine::finishEntry(bool succeeded)
{
	// Reported before the jobs run, so that they do not start with an exception still pending.
	if (!succeeded)
		reportPendingException();
	--EntryDepth;
	// When a native calls back into script, the depth goes from 1 to 2 and returns to 1 here, so
	// jobs wait. Only the outer entry brings it to 0 and runs them, after all script on the stack
	// has ended.
	if (EntryDepth == 0)
	{
		js::RunJobs(Context);
		// Nothing a job leaves behind may meet the next piece of script.
		if (JS_IsExceptionPending(Context))
			reportPendingException();
		reportUnhandledRejections();
	}
	// Matches the begin call in enterScript at every depth. It comes after the jobs, because they
	// are script too.
	CVindelSceneContext::endTrustedWalk();
	// Errors in the jobs are logged but do not change the answer, which concerns only the entry
	// itself.
	return succeeded;
}

void CSpidermonkeyScriptEngine::enterScript()
{
	++EntryDepth;
	// Script changes trees only through the system's functions: node tests may use the index.
	CVindelSceneContext::beginTrustedWalk();
}

void CSpidermonkeyScriptEngine::trackRejection(JSContext* context, bool mutedErrors, JS::HandleObject promise,
                                               JS::PromiseRejectionHandlingState state, void* data)
{
	CSpidermonkeyScriptEngine* engine = static_cast<CSpidermonkeyScriptEngine*>(data);
	auto& rejections = engine->Roots->UnhandledRejections;
	if (state == JS::PromiseRejectionHandlingState::Unhandled)
	{
		rejections.emplace_back(new JS::PersistentRootedObject(context, promise));
		return;
	}
	// The other state means that a handler was attached after all, so the promise is struck off
	// before it is reported. One reported in an earlier turn is no longer listed, and then nothing
	// happens.
	for (auto it = rejections.begin(); it != rejections.end(); ++it)
		if (**it == promise)
		{
			rejections.erase(it);
			return;
		}
}

void CSpidermonkeyScriptEngine::reportUnhandledRejections()
{
	// A handler may still be attached in the same turn; only what is left once the jobs ran counts.
	std::vector<std::unique_ptr<JS::PersistentRootedObject>> rejections;
	// Reporting can run script, such as a thrown object's toString, and that may reject further
	// promises. The swap keeps such additions out of the vector being walked; they wait in Roots
	// for the next report.
	rejections.swap(Roots->UnhandledRejections);
	for (const auto& promise : rejections)
	{
		JS::RootedValue reason(Context, JS::GetPromiseResult(*promise));
		// Only the reason is kept with a rejected promise, so the report is built without a stack.
		JS::RootedObject noStack(Context);
		reportException(JS::ExceptionStack(Context, reason, noStack));
	}
}

// ---------------------------------------------------------------- errors

void CSpidermonkeyScriptEngine::reportPendingException()
{
	JS::ExceptionStack exception(Context);
	// Stealing also clears the exception from the context, so building the report, which may
	// itself run script, starts with none pending.
	if (JS::StealPendingExceptionStack(Context, &exception))
		reportException(exception);
}

void CSpidermonkeyScriptEngine::reportException(const JS::ExceptionStack& exception)
{
	JS::ErrorReportBuilder builder(Context);
	if (!builder.init(Context, exception, JS::ErrorReportBuilder::WithSideEffects))
	{
		// Turning the thrown value into text may throw as well. That second exception is cleared,
		// or it would surface in whatever script runs next.
		JS_ClearPendingException(Context);
		logScriptError(nullptr, 0, "unknown error (the exception could not be read)");
		return;
	}
	const JSErrorReport* report = builder.report();
	// An error object's own text ("ReferenceError: x is not defined") where there is one; for
	// other thrown values the report says "uncaught exception: ...".
	const c8* message =
	    builder.toStringResult() ? builder.toStringResult().c_str() : report->message().c_str();
	logScriptError(report->filename, report->lineno, utf8ToBytes(message).c_str());
}

void CSpidermonkeyScriptEngine::reportWarning(JSContext* context, JSErrorReport* report)
{
	CSpidermonkeyScriptEngine* engine =
	    static_cast<CSpidermonkeyScriptEngine*>(JS_GetContextPrivate(context));
	if (engine && report)
		engine->logScriptError(report->filename, report->lineno,
		                       utf8ToBytes(report->message().c_str()).c_str());
}

void CSpidermonkeyScriptEngine::logScriptError(const c8* fileName, u32 line, const c8* message)
{
	// Without a device the message is lost, but the entry methods still return false.
	if (!Device)
		return;
	c8 text[MAX_LOG_LINE];
	// Gives lines such as "main.js:12:ReferenceError: x is not defined". Text beyond 2047
	// characters is cut, the closing line break with it.
	snprintf(text, sizeof(text), "%s:%u:%s\n", fileName ? fileName : "script", line, message ? message : "");
	Device->getLogger()->log(text, ELL_ERROR);
}

// ---------------------------------------------------------------- natives

bool CSpidermonkeyScriptEngine::registerFunction(OrvScriptNativeHandler handler, const c8* name)
{
	return defineNativeFunction(handler, name);
}

bool CSpidermonkeyScriptEngine::defineNativeFunction(OrvScriptNativeHandler handler, const c8* name)
{
	if (!Context || !handler || !name)
		return false;
	// All natives share dispatchNative as their entry; the index stored in the function object
	// tells them apart.
	JSFunction* function =
	    js::DefineFunctionWithReserved(Context, Roots->Global, name, &dispatchNative, 0, 0);
	if (!function)
	{
		reportPendingException();
		return false;
	}
	JSObject* object = JS_GetFunctionObject(function);
	// The size before the push below is the position this handler will get. Registering a name
	// again replaces the global's property, while an older function object that a script saved
	// keeps its index and still reaches its own handler.
	js::SetFunctionNativeReserved(object, NATIVE_INDEX_SLOT, JS::Int32Value(s32(NativeHandlers.size())));
	Roots->NativeFunctions.emplace_back(new JS::PersistentRootedObject(Context, object));
	NativeHandlers.push_back(handler);
	return true;
}

bool CSpidermonkeyScriptEngine::dispatchNative(JSContext* context, unsigned argc, JS::Value* vp)
{
	JS::CallArgs call = JS::CallArgsFromVp(argc, vp);
	CSpidermonkeyScriptEngine* engine = ThreadEngine;
	// The thread's entry may be missing or belong to another context; the private pointer then
	// settles which engine is meant.
	if (!engine || engine->Context != context)
		engine = static_cast<CSpidermonkeyScriptEngine*>(JS_GetContextPrivate(context));
	JSObject& callee = call.callee();
	// Only defineNativeFunction makes functions of this native, all with reserved slots.
	const JS::Value index = js::GetFunctionNativeReserved(&callee, NATIVE_INDEX_SLOT);
	// The tests build on each other: the engine must exist before its tables are read, and the
	// index must be in range before it is used. A negative index turns into a huge unsigned one
	// and fails the range test. The last test makes sure that the index belongs to this very
	// function object.
	if (!engine || !index.isInt32() || u32(index.toInt32()) >= engine->NativeHandlers.size() ||
	    *engine->Roots->NativeFunctions[u32(index.toInt32())] != &callee)
	{
		JS_ReportErrorASCII(context, "This native function is not registered with the script engine.");
		return false;
	}
	// The result for a handler that sets none. The call counts as successful whatever the handler
	// did.
	call.rval().setUndefined();
	// Natives nest when one runs script: each sees its own frame, and the outer one gets its frame
	// back, never a frame that has already returned.
	JS::CallArgs* outerCall = engine->CurrentCall;
	engine->CurrentCall = &call;
	engine->NativeHandlers[u32(index.toInt32())](engine);
	engine->CurrentCall = outerCall;
	return true;
}

io::IAttributes* CSpidermonkeyScriptEngine::getArguments()
{
	// Conversion may run script (property getters), which may call natives of its own: the
	// values live on this frame until the list is filled.
	CScriptArgumentValues values;
	convertArguments(values);
	return ArgumentLists->createList(values.values(), values.count());
}

bool CSpidermonkeyScriptEngine::getArgumentValues(CScriptArgumentValues& values)
{
	// Without a file system no list can be built for the conversions that need one. The caller
	// then turns to getArguments, which gives null for the same reason, and ends up with no
	// arguments.
	if (!FileSystem)
		return false;
	convertArguments(values);
	return true;
}

void CSpidermonkeyScriptEngine::convertArguments(CScriptArgumentValues& values)
{
	JS::CallArgs* call = CurrentCall;
	const u32 count = call ? call->length() : 0;
	// All values are set up before the first conversion, so each one starts as the integer 0.
	values.reset(count);
	for (u32 i = 0; i < count; ++i)
		convertArgument(call->get(i), values[i]);
}

// Chooses the kind from the value's own type, where the first match wins. Symbols and BigInts
// match no branch and stay the integer 0 as well.
void CSpidermonkeyScriptEngine::convertArgument(const JS::Value& value, SScriptArgument& argument)
{
	// A fresh argument is the integer 0, which undefined, null and functions stay.
	if (value.isInt32())
	{
		argument.Int = value.toInt32();
	}
	else if (value.isDouble())
	{
		// If the check succeeds, the argument stays an integer with Int as the check filled it.
		// Otherwise the number is narrowed to 32 bits and loses precision.
		if (!isIntegralScriptNumber(value.toDouble(), argument.Int))
		{
			argument.Type = io::EAT_FLOAT;
			argument.Float = f32(value.toDouble());
		}
	}
	else if (value.isString())
	{
		// setString also changes the type, so the string branch does not assign it.
		copyStringBytes(Context, value.toString(), argument.setString());
	}
	else if (value.isBoolean())
	{
		argument.Type = io::EAT_BOOL;
		argument.Bool = value.toBoolean();
	}
	else if (value.isObject())
	{
		// Node wrappers first: the most common object argument, and never callable.
		JSObject* object = &value.toObject();
		scene::ISceneNode* node = nullptr;
		if (readSceneNodeObject(object, node))
		{
			argument.Type = io::EAT_USER_POINTER;
			argument.Pointer = node;
		}
		else if (!JS::IsCallable(object))
			convertObjectArgument(value, argument);
	}
}

// Takes any object that is neither a node nor callable as a vector: {x: 1, z: "2"} gives (1, 0,
// 2), and an array without such properties gives zeros.
void CSpidermonkeyScriptEngine::convertObjectArgument(const JS::Value& value, SScriptArgument& argument)
{
	// Getters and number conversions can run script and start a collection, which may move the
	// object; the root follows it.
	JS::RootedObject object(Context, &value.toObject());
	argument.Type = io::EAT_VECTOR3D;
	const jsid ids[3] = {Roots->X, Roots->Y, Roots->Z};
	f32 coordinates[3] = {0.f, 0.f, 0.f};
	JS::RootedValue coordinate(Context);
	for (u32 i = 0; i < 3; ++i)
	{
		// Declared inside the loop, so a missing coordinate is 0 and does not repeat the one
		// before it.
		double number = 0.0;
		JS::RootedId id(Context, ids[i]);
		// A missing property reads as undefined, which ToNumber would turn into NaN, so it is
		// skipped. Text that is no number still gives NaN.
		if (!JS_GetPropertyById(Context, object, id, &coordinate) ||
		    (!coordinate.isUndefined() && !JS::ToNumber(Context, coordinate, &number)))
		{
			// An error costs only this coordinate: it is logged here, not thrown into the calling
			// script, and the remaining ones are still read.
			reportPendingException();
			number = 0.0;
		}
		coordinates[i] = f32(number);
	}
	argument.setVector(coordinates[0], coordinates[1], coordinates[2]);
}

bool CSpidermonkeyScriptEngine::getArgumentBytes(u32 index, std::string& bytes)
{
	// Only real strings are answered; a number is refused instead of being turned into its text.
	if (!CurrentCall || index >= CurrentCall->length() || !CurrentCall->get(index).isString())
		return false;
	return copyStringBytes(Context, CurrentCall->get(index).toString(), bytes);
}

// ---------------------------------------------------------------- results

void CSpidermonkeyScriptEngine::setReturnValue(const JS::Value& value)
{
	// Goes to the innermost running native. A later call within the same native replaces the
	// earlier result.
	if (CurrentCall)
		CurrentCall->rval().set(value);
}

void CSpidermonkeyScriptEngine::setReturnValueVector3d(f32 x, f32 y, f32 z)
{
	if (!CurrentCall)
		return;
	JS::RootedValue constructor(Context);
	JS::RootedId name(Context, Roots->Vector3d);
	JS::RootedValueArray<3> coordinates(Context);
	coordinates[0].setNumber(roundToSixDecimals(x));
	coordinates[1].setNumber(roundToSixDecimals(y));
	coordinates[2].setNumber(roundToSixDecimals(z));
	JS::RootedObject vector(Context);
	// The constructor is looked up at every call, so a script that replaces vector3d changes what
	// natives return. If it is no constructor or throws, the error is logged and the result stays
	// undefined.
	if (!JS_GetPropertyById(Context, Roots->Global, name, &constructor) ||
	    !JS::Construct(Context, constructor, coordinates, &vector))
	{
		reportPendingException();
		return;
	}
	setReturnValue(JS::ObjectValue(*vector));
}

void CSpidermonkeyScriptEngine::setReturnValueInt(s32 value)
{
	setReturnValue(JS::Int32Value(value));
}

void CSpidermonkeyScriptEngine::setReturnValueBool(bool value)
{
	setReturnValue(JS::BooleanValue(value));
}

void CSpidermonkeyScriptEngine::setReturnValueWideString(const wchar_t* text)
{
	// Each wide character is cut to its low byte, so the euro sign, 0x20AC, arrives as 0xAC. Null
	// counts as empty text.
	const core::stringc narrow(text ? text : L"");
	setReturnValueString(narrow.c_str(), narrow.size());
}

void CSpidermonkeyScriptEngine::setReturnValueString(const c8* text)
{
	// The text ends at its first zero byte here; data that contains zeros needs the overload with
	// a length.
	setReturnValueString(text, text ? u32(strlen(text)) : 0);
}

void CSpidermonkeyScriptEngine::setReturnValueString(const c8* data, u32 length)
{
	if (!CurrentCall)
		return;
	JSString* string = newStringFromBytes(Context, data, length);
	if (!string)
	{
		// The native still returns success, so no exception may stay pending; the script sees
		// undefined instead.
		JS_ClearPendingException(Context);
		return;
	}
	setReturnValue(JS::StringValue(string));
}

void CSpidermonkeyScriptEngine::setReturnValueFloat(f32 value)
{
	// Widened without rounding, so 0.1 reaches the script as 0.10000000149011612, whereas vector
	// coordinates pass through roundToSixDecimals first.
	setReturnValue(JS::NumberValue(double(value)));
}

void CSpidermonkeyScriptEngine::setReturnValueSceneNode(scene::ISceneNode* node)
{
	if (!CurrentCall)
		return;
	JSObject* object = newSceneNodeObject(Context, node);
	if (!object)
	{
		// Cleared for the same reason as with a string that could not be made, and the result
		// stays undefined.
		JS_ClearPendingException(Context);
		return;
	}
	setReturnValue(JS::ObjectValue(*object));
}
