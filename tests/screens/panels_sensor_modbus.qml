// The sensor panel of one kind.
SensorScene { kind: 3; dialog: ""; shotName: "panels_sensor_modbus" }
