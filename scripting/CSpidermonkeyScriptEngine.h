#ifndef C_SPIDERMONKEY_SCRIPT_ENGINE_H_INCLUDED
#define C_SPIDERMONKEY_SCRIPT_ENGINE_H_INCLUDED

#include <string>
#include <irrArray.h>

#include "scripting/IScriptEngine.h"

struct JSContext;
class JSObject;
class JSErrorReport;
namespace JS
{
class CallArgs;
class ExceptionStack;
class Value;
enum class PromiseRejectionHandlingState;
template <typename T> class Handle;
} // namespace JS
namespace irr
{
namespace io
{
class IFileSystem;
}
namespace video
{
class IVideoDriver;
}
} // namespace irr
class IOrvSoundEngine;
class CScriptArgumentLists;
struct SScriptArgument;
struct SSpidermonkeyRoots;

//! The JavaScript engine on SpiderMonkey: one context, one global object, every script in one
//! global scope. Natives are global functions that all run through one dispatcher.
class CSpidermonkeyScriptEngine : public IScriptEngine
{
public:
	//! registerNatives runs the vector3d prelude and registers the engine's own script functions.
	//! The device is not grabbed; the sound engine is, and may be none.
	CSpidermonkeyScriptEngine(irr::IrrlichtDevice* device, IOrvSoundEngine* soundEngine, bool registerNatives,
	                          bool printResults);
	~CSpidermonkeyScriptEngine() override;

	void setSceneManager(irr::scene::ISceneManager* sceneManager) override;
	//! Borrowed: the override when set, else the device's scene manager.
	irr::scene::ISceneManager* getSceneManager() override;
	irr::IrrlichtDevice* getDevice() override { return Device; }

	bool executeCode(const irr::c8* code, const irr::c8* fileName) override;
	bool executeCode(const irr::c8* code) override { return executeCode(code, "script"); }
	bool executeFile(irr::io::IReadFile* file) override;
	bool executeFile(const irr::c8* path) override;

	bool callFunction(const irr::c8* name) override;
	bool callFunction(const irr::c8* name, irr::s32 value) override;
	bool callFunction(const irr::c8* name, const irr::c8* text) override;
	bool callFunction(const irr::c8* name, irr::s32 value, const irr::c8* data, irr::s32 length) override;

	bool registerFunction(OrvScriptNativeHandler handler, const irr::c8* name) override;
	//! Defines name as a global function with no declared arguments that runs handler.
	bool defineNativeFunction(OrvScriptNativeHandler handler, const irr::c8* name);

	//! A new list the caller drops: one unnamed attribute per argument; empty outside a native.
	irr::io::IAttributes* getArguments() override;
	void setReturnValueVector3d(irr::f32 x, irr::f32 y, irr::f32 z) override;
	void setReturnValueInt(irr::s32 value) override;
	void setReturnValueBool(bool value) override;
	void setReturnValueWideString(const wchar_t* text) override;
	void setReturnValueString(const irr::c8* text) override;
	void setReturnValueFloat(irr::f32 value) override;
	void setReturnValueSceneNode(irr::scene::ISceneNode* node) override;
	irr::s32 createUniqueId() override { return ++InstanceCounter; }
	//! False without a file system, as getArguments then has no list to give.
	bool getArgumentValues(CScriptArgumentValues& values) override;

	//! A string of exactly length bytes, each byte one character (zeros included).
	void setReturnValueString(const irr::c8* data, irr::u32 length);
	//! The exact bytes of the running native's string argument at index; false when it is no string.
	bool getArgumentBytes(irr::u32 index, std::string& bytes);

	//! False when SpiderMonkey could not be set up; every operation then fails quietly.
	bool isReady() const { return Context != nullptr; }
	//! Borrowed; may be none.
	IOrvSoundEngine* getSoundEngine() const { return SoundEngine; }
	bool getPrintResults() const { return PrintResults; }
	//! The context and global object, for code that works on SpiderMonkey directly. Borrowed.
	JSContext* getContext() const { return Context; }
	JSObject* getGlobalObject() const;

private:
	bool createContext();
	bool createGlobalObject();
	void registerEngineFunctions();
	bool evaluate(const irr::c8* code, std::size_t length, const irr::c8* fileName);
	bool callGlobalFunction(const irr::c8* name, const JS::Value* arguments, std::size_t count);
	bool finishEntry(bool succeeded);
	void enterScript();
	void reportPendingException();
	void reportException(const JS::ExceptionStack& exception);
	void reportUnhandledRejections();
	void logScriptError(const irr::c8* fileName, irr::u32 line, const irr::c8* message);
	void setReturnValue(const JS::Value& value);
	void convertArguments(CScriptArgumentValues& values);
	void convertArgument(const JS::Value& value, SScriptArgument& argument);
	void convertObjectArgument(const JS::Value& value, SScriptArgument& argument);

	static bool dispatchNative(JSContext* context, unsigned argc, JS::Value* vp);
	static void reportWarning(JSContext* context, JSErrorReport* report);
	static void trackRejection(JSContext* context, bool mutedErrors, JS::Handle<JSObject*> promise,
	                           JS::PromiseRejectionHandlingState state, void* data);

	irr::IrrlichtDevice* Device;
	irr::io::IFileSystem* FileSystem;
	irr::video::IVideoDriver* VideoDriver;
	irr::scene::ISceneManager* SceneManagerOverride;
	IOrvSoundEngine* SoundEngine;
	bool PrintResults;
	irr::s32 InstanceCounter;

	bool HoldsSpidermonkey;
	JSContext* Context;
	SSpidermonkeyRoots* Roots;
	irr::core::array<OrvScriptNativeHandler> NativeHandlers;
	CScriptArgumentLists* ArgumentLists;
	//! The running native's arguments and return slot; none between natives.
	JS::CallArgs* CurrentCall;
	//! Nesting of evaluations and calls; queued promise jobs run when the outermost one ends.
	irr::u32 EntryDepth;
};

#endif
