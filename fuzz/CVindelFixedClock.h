#ifndef C_VINDEL_FIXED_CLOCK_H_INCLUDED
#define C_VINDEL_FIXED_CLOCK_H_INCLUDED

#include <ITimer.h>

//! A timer whose real time stands still and whose virtual time moves only when it is set: what a
//! document does with time then depends on its bytes alone, never on how fast the machine runs.
class CVindelFixedClock : public irr::ITimer
{
public:
	explicit CVindelFixedClock(irr::u32 realTime) : RealTime(realTime) {}

	irr::u32 getRealTime() const override { return RealTime; }
	RealTimeDate getRealTimeAndDate() const override
	{
		RealTimeDate date;
		date.Hour = 12;
		date.Minute = 0;
		date.Second = 0;
		date.Day = 1;
		date.Month = 1;
		date.Year = 2000;
		date.Weekday = EWD_SATURDAY;
		date.Yearday = 1;
		date.IsDST = false;
		return date;
	}
	irr::u32 getTime() const override { return Time; }
	void setTime(irr::u32 time) override { Time = time; }
	void stop() override { Stopped = true; }
	void start() override { Stopped = false; }
	void setSpeed(irr::f32 speed = 1.0f) override { Speed = speed; }
	irr::f32 getSpeed() const override { return Speed; }
	bool isStopped() const override { return Stopped; }
	void tick() override {}

private:
	irr::u32 RealTime;
	irr::u32 Time = 0;
	irr::f32 Speed = 1.f;
	bool Stopped = true;
};

#endif
