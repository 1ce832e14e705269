// The sensor panel of one kind.
SensorScene { kind: 1; dialog: ""; shotName: "panels_sensor_counter" }
