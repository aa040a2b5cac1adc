/*
 * Gives scripts their access to the player and the device: handlers, cursor and screen, 2D
 * drawing, scene switching, variables, console output and HTTP requests. Each native runs when a
 * script calls it, reads its arguments through CScriptArguments and passes a result, if it has
 * one, back through the engine. The player is looked up again on every call that needs it, so
 * registration works before a player exists. When the player, the device or the expected arguments
 * are missing, the natives mostly return without setting a result.
 */
#include "scripting/ScriptFunctions.h"

#include <irrlicht.h>

#include "actions/IOrvVariable.h"
#include "player/CPlayer.h"
#include "player/INetworkSupport.h"
#include "scripting/CScriptArguments.h"

using namespace irr;

namespace
{
// ---------------------------------------------------------------- input handlers

//! The first argument names the handler; an empty name switches the kind off.
template <void (CPlayer::*Setter)(const c8*)> void registerHandler(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	// A call without arguments leaves the current handler in place; switching it off takes an
	// explicit empty name. Arguments after the first are ignored.
	if (player && arguments.count() > 0)
		(player->*Setter)(arguments.getString(0).c_str());
}

// ---------------------------------------------------------------- mouse and screen

void orvGetMousePosX(IScriptEngine* engine)
{
	// Without a device no result is set, which a script can tell apart from position 0.
	if (IrrlichtDevice* device = engine->getDevice())
		engine->setReturnValueInt(device->getCursorControl()->getPosition().X);
}

void orvGetMousePosY(IScriptEngine* engine)
{
	if (IrrlichtDevice* device = engine->getDevice())
		engine->setReturnValueInt(device->getCursorControl()->getPosition().Y);
}

void orvGetScreenWidth(IScriptEngine* engine)
{
	// The driver reports unsigned sizes while script results are signed, hence the cast here and
	// in the height function.
	if (IrrlichtDevice* device = engine->getDevice())
		engine->setReturnValueInt(s32(device->getVideoDriver()->getScreenSize().Width));
}

void orvGetScreenHeight(IScriptEngine* engine)
{
	if (IrrlichtDevice* device = engine->getDevice())
		engine->setReturnValueInt(s32(device->getVideoDriver()->getScreenSize().Height));
}

//! The scene on screen, or none before the first scene.
scene::ISceneManager* getCurrentScene()
{
	CPlayer* player = CPlayer::getInstance();
	return player ? player->getCurrentSceneManager() : nullptr;
}

void orvGet3DPosFrom2DPos(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneManager* sceneManager = getCurrentScene();
	// The count must match exactly; with one or three arguments the call does nothing and sets no
	// result.
	if (arguments.count() != 2 || !sceneManager)
		return;
	const core::position2di point(arguments.getInt(0), arguments.getInt(1));
	const core::line3df ray = sceneManager->getSceneCollisionManager()->getRayFromScreenCoordinates(point);
	// The far end of the view ray is returned, not a point on any object. A script that wants a
	// hit has to test the line from the camera to this point.
	engine->setReturnValueVector3d(ray.end.X, ray.end.Y, ray.end.Z);
}

void orvGet2DPosFrom3DPos(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	scene::ISceneManager* sceneManager = getCurrentScene();
	if (arguments.count() != 3 || !sceneManager)
		return;
	const core::vector3df position(arguments.getFloat(0), arguments.getFloat(1), arguments.getFloat(2));
	const core::position2di point =
	    sceneManager->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(position);
	// Screen positions are whole pixels, returned in X and Y of a vector3d because natives have no
	// 2D result; Z is a filler 0.
	engine->setReturnValueVector3d(f32(point.X), f32(point.Y), 0.f);
}

void orvSetCursorVisible(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	IrrlichtDevice* device = engine->getDevice();
	if (arguments.count() == 1 && device && device->getCursorControl())
		device->getCursorControl()->setVisible(arguments.getBool(0));
}

// ---------------------------------------------------------------- 2D drawing

//! The driver while the frame functions run, else none: drawing belongs on top of a frame.
video::IVideoDriver* getFrameDriver(IScriptEngine* engine)
{
	CPlayer* player = CPlayer::getInstance();
	IrrlichtDevice* device = engine->getDevice();
	// Outside the frame functions this gives no driver, so the drawing natives below turn into
	// no-ops there, for example when called from a key handler between frames.
	if (!player || !player->isInFrameEvents() || !device)
		return nullptr;
	return device->getVideoDriver();
}

// Reads arguments 1 to 4 as left, top, right and bottom; argument 0 is the colour or the texture
// path. The last two are a corner, not a size: 10, 20, 110, 70 gives a rectangle 100 wide and 50
// high. Callers check for five arguments first.
core::rect<s32> getRectangle(const CScriptArguments& arguments)
{
	return core::rect<s32>(arguments.getInt(1), arguments.getInt(2), arguments.getInt(3),
	                       arguments.getInt(4));
}

void orvDrawColoredRectangle(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	video::IVideoDriver* driver = getFrameDriver(engine);
	if (!driver || arguments.count() != 5)
		return;
	driver->draw2DRectangle(arguments.getColor(0), getRectangle(arguments), nullptr);
}

// Shared body of the two texture natives, which differ in the alpha flag alone.
void drawTextureRectangle(IScriptEngine* engine, bool useAlpha)
{
	CScriptArguments arguments(engine);
	video::IVideoDriver* driver = getFrameDriver(engine);
	if (!driver || arguments.count() != 5)
		return;
	// The driver keeps loaded textures by name, so drawing the same path each frame does not load
	// the file again. The pointer is borrowed and must not be dropped here.
	video::ITexture* texture = driver->getTexture(arguments.getString(0).c_str());
	if (!texture)
		return;
	// The source rectangle spans the whole image in its original size, since the driver may store
	// the texture at another size. The image is stretched to the target: 256 by 128 drawn into 100
	// by 50 is scaled down, not cropped.
	const core::dimension2du size = texture->getOriginalSize();
	const core::rect<s32> source(0, 0, s32(size.Width), s32(size.Height));
	driver->draw2DImage(texture, getRectangle(arguments), source, nullptr, nullptr, useAlpha);
}

void orvDrawTextureRectangle(IScriptEngine* engine)
{
	drawTextureRectangle(engine, false);
}

void orvDrawTextureRectangleWithAlpha(IScriptEngine* engine)
{
	drawTextureRectangle(engine, true);
}

// ---------------------------------------------------------------- application

void orvEndProgram(IScriptEngine* engine)
{
	// Asks the device to close; the program ends once its main loop sees the device stop running,
	// so the calling script still continues after this line.
	if (IrrlichtDevice* device = engine->getDevice())
		device->closeDevice();
}

void orvSetCloseOnEscapePressed(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	if (player && arguments.count() == 1)
		player->setCloseOnEscape(arguments.getBool(0));
}

void orvSwitchToScene(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	if (player && arguments.count() > 0)
		player->switchToScene(arguments.getString(0).c_str());
}

void orvGetOrvaneVariable(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	if (!player || arguments.count() != 1)
		return;
	IOrvVariable* variable = player->getVariable(arguments.getString(0).c_str(), false);
	// An unknown variable reads as the number 0, so a script cannot tell it from one that holds 0.
	if (!variable)
		return engine->setReturnValueInt(0);
	// String is tested first, then float; whatever is neither is read as an integer.
	if (variable->isString())
		engine->setReturnValueString(variable->getValueAsString());
	else if (variable->isFloat())
		engine->setReturnValueFloat(variable->getValueAsFloat());
	else
		engine->setReturnValueInt(variable->getValueAsInt());
	// Releases the reference getVariable handed out. The text result is set before this, while the
	// variable still owns its string.
	variable->drop();
}

void orvSetOrvaneVariable(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	if (!player || arguments.count() != 2)
		return;
	IOrvVariable* variable = player->getVariable(arguments.getString(0).c_str(), true);
	if (!variable)
		return;
	// The type of the argument, not the variable's present type, picks the setter. Anything other
	// than an integer or float, a bool for instance, is stored as its text.
	if (arguments.type(1) == io::EAT_INT)
		variable->setValueAsInt(arguments.getInt(1));
	else if (arguments.type(1) == io::EAT_FLOAT)
		variable->setValueAsFloat(arguments.getFloat(1));
	else
		variable->setValueAsString(arguments.getString(1).c_str());
	// Must follow the assignment, so that whoever is told sees the new value, and precede the
	// drop, which gives up this function's hold on the variable.
	player->onVariableChanged(variable);
	variable->drop();
}

void print(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	// Prints the first argument alone; further ones are ignored.
	if (player)
		player->addConsoleLine(arguments.getWideString(0).c_str(), true);
}

// ---------------------------------------------------------------- HTTP

void orvDoHTTPRequestImpl(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	INetworkSupport* network = player ? player->getNetworkSupport() : nullptr;
	const core::stringc url = arguments.getString(0);
	// With no network support or an empty address nothing is started and no request number is
	// returned.
	if (!network || url.empty())
		return;
	// The player is the callback, so the reply goes to it and not to this native, which returns at
	// once with the request's number. That number is what orvCancelHTTPRequest takes.
	engine->setReturnValueInt(network->doRequest(url.c_str(), static_cast<INetworkRequestCallback*>(player)));
}

void orvCancelHTTPRequest(IScriptEngine* engine)
{
	CScriptArguments arguments(engine);
	CPlayer* player = CPlayer::getInstance();
	INetworkSupport* network = player ? player->getNetworkSupport() : nullptr;
	if (network && arguments.count() == 1)
		network->cancelRequest(arguments.getInt(0));
}
} // namespace

void registerApplicationScriptFunctions(IScriptEngine* engine)
{
	// Each setter given as a template argument makes its own plain function, which is needed
	// because a native handler is a bare function pointer and cannot carry the setter along. The
	// strings are the global names scripts call, so changing one breaks scripts that use it.
	engine->registerFunction(&registerHandler<&CPlayer::setKeyDownHandler>, "orvRegisterKeyDownEvent");
	engine->registerFunction(&registerHandler<&CPlayer::setKeyUpHandler>, "orvRegisterKeyUpEvent");
	engine->registerFunction(&registerHandler<&CPlayer::setMouseDownHandler>, "orvRegisterMouseDownEvent");
	engine->registerFunction(&registerHandler<&CPlayer::setMouseUpHandler>, "orvRegisterMouseUpEvent");
	engine->registerFunction(&orvGetMousePosX, "orvGetMousePosX");
	engine->registerFunction(&orvGetMousePosY, "orvGetMousePosY");
	engine->registerFunction(&orvGetScreenWidth, "orvGetScreenWidth");
	engine->registerFunction(&orvGetScreenHeight, "orvGetScreenHeight");
	engine->registerFunction(&orvGet3DPosFrom2DPos, "orvGet3DPosFrom2DPos");
	engine->registerFunction(&orvGet2DPosFrom3DPos, "orvGet2DPosFrom3DPos");
	engine->registerFunction(&orvSetCursorVisible, "orvSetCursorVisible");
	engine->registerFunction(&orvDrawColoredRectangle, "orvDrawColoredRectangle");
	engine->registerFunction(&orvDrawTextureRectangle, "orvDrawTextureRectangle");
	engine->registerFunction(&orvDrawTextureRectangleWithAlpha, "orvDrawTextureRectangleWithAlpha");
	engine->registerFunction(&orvEndProgram, "orvEndProgram");
	engine->registerFunction(&orvSetCloseOnEscapePressed, "orvSetCloseOnEscapePressed");
	engine->registerFunction(&orvSwitchToScene, "orvSwitchToScene");
	engine->registerFunction(&orvGetOrvaneVariable, "orvGetOrvaneVariable");
	engine->registerFunction(&orvSetOrvaneVariable, "orvSetOrvaneVariable");
	engine->registerFunction(&print, "print");
	engine->registerFunction(&orvDoHTTPRequestImpl, "orvDoHTTPRequestImpl");
	engine->registerFunction(&orvCancelHTTPRequest, "orvCancelHTTPRequest");
}
