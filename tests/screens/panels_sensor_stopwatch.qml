// The sensor panel of one kind.
SensorScene { kind: 2; dialog: ""; shotName: "panels_sensor_stopwatch" }
