// The sensor panel of one kind.
SensorScene { kind: 4; dialog: ""; shotName: "panels_sensor_8in1" }
